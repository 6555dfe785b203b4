/*
 * Checks that a button floating over a stack of pages stays on top and can be hit by mouse and
 * touch, whatever happens to the widgets below it. FloatingStack builds the window, the pages and
 * the placed button; the first test makes a new one for each kind of change. The second asks for
 * the same keeping several times, then moves the button away and deletes it while the stack lives
 * on.
 */
#include "support/screen_input.h"
#include "tavlo/ui/controls/floating_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <functional>

namespace tavlo::test {
namespace {

// A stack of pages with the floating button over it, as a list page has it.
struct FloatingStack {
    FloatingStack()
    {
        window.resize(400, 300);
        area = new QStackedWidget(&window);
        area->setGeometry(window.rect());
        empty = new QLabel(QStringLiteral("Nothing found"));
        empty->setAlignment(Qt::AlignCenter);
        area->addWidget(empty);
        rows = new QListView;
        area->addWidget(rows);
        // The button is a child of the stack itself, so it is a sibling of the pages and can be
        // covered by whichever of them is raised.
        button = new QPushButton(QStringLiteral("Add"), area);
        placeFloatingButton(button, area, QSize(96, 48));
    }

    // The window owns the stack, which owns the pages and the button, so the raw pointers below
    // need no delete.
    QWidget window;
    QStackedWidget* area = nullptr;
    QLabel* empty = nullptr;
    QListView* rows = nullptr;
    QPushButton* button = nullptr;
};

TEST(FloatingButtonTest, StaysOnTopOfWhatItsAreaShowsRaisesOrGetsLater)
{
    const struct {
        const char* what;
        std::function<void(FloatingStack&)> change;
    } cases[] = {
        { "as placed", [](FloatingStack&) {} },
        { "the stack turns to the rows", [](FloatingStack& s) { s.area->setCurrentWidget(s.rows); } },
        { "and back to the empty note",
            [](FloatingStack& s) {
                s.area->setCurrentWidget(s.rows);
                s.area->setCurrentWidget(s.empty);
            } },
        { "a page added and shown later",
            [](FloatingStack& s) {
                auto* late = new QListView;
                s.area->addWidget(late);
                s.area->setCurrentWidget(late);
            } },
        { "a child made on the area later",
            [](FloatingStack& s) {
                // A child made later lies above its older siblings, and this one fills the whole
                // area, so the button must be raised again to be reachable.
                auto* cover = new QWidget(s.area);
                cover->setGeometry(s.area->rect());
                cover->setAutoFillBackground(true);
                cover->show();
            } },
        { "the shown page raised by hand", [](FloatingStack& s) { s.empty->raise(); } },
        { "the area hidden and shown again",
            [](FloatingStack& s) {
                s.area->setCurrentWidget(s.rows);
                s.area->hide();
                s.area->show();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FloatingStack s;
        s.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
        c.change(s);
        EXPECT_TRUE(reachable(s.button)) << coveredBy(s.button).toStdString();
        QSignalSpy clicks(s.button, &QPushButton::clicked);
        EXPECT_TRUE(clickAt(s.button));
        EXPECT_TRUE(tapAt(s.button));
        // One click from the mouse and one from the tap: a cover that took either would leave the
        // count below 2.
        EXPECT_EQ(clicks.count(), 2);
    }
}

TEST(FloatingButtonTest, AButtonKeptTwiceOrOutlivedByItsAreaAsksNothingMore)
{
    FloatingStack s;
    keepFloatingOnTop(s.button);
    placeFloatingButton(s.button, s.area, QSize(96, 48));
    // The constructor has already placed the button, so this follows three requests; a single
    // direct child shows that repeating them does not pile up helpers.
    EXPECT_EQ(s.button->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // Moved away from the stack, the button is no longer raised by it, and the stack's changes
    // touch nothing that went.
    QWidget elsewhere;
    s.button->setParent(&elsewhere);
    s.area->setCurrentWidget(s.rows);
    // Deleted while the stack lives on: the page change that follows must not reach for the button
    // through an old pointer.
    delete s.button;
    s.area->setCurrentWidget(s.empty);
    EXPECT_EQ(s.area->currentWidget(), s.empty);
}

} // namespace
} // namespace tavlo::test
