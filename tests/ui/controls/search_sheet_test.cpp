/*
 * Tests SearchSheet from the outside: where it sits on its window, how few rows it builds, and how
 * keys and taps choose one. The sheet gets a query function that turns the typed text into a
 * future of SearchRows, and the tests supply their own, so they know which rows must come back.
 * Rows can arrive after the typing, so a test waits for the expected row count before it acts on
 * the list. A choice is recognised by the number stored in the row, read with any_cast.
 */
#include "support/screen_input.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/ui/controls/search_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>

using namespace tavlo;

namespace {

// For tests that look at the sheet's place alone: the search ends at once with nothing found.
QFuture<SearchRows> noSearchRows(const QString&)
{
    return QtFuture::makeReadyFuture(SearchRows());
}

// The sheet rises over the bottom three quarters of its window, at most three quarters of the
// screen high, and never leaves the window.
TEST(SearchSheetPlace, CoversTheLowerThreeQuartersOfItsWindow)
{
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    struct Case {
        const char* name;
        QRect window;
        int height;
    };
    // With a screen 900 high, the windows are 600, 900 and 1100 high and the sheets 450, 675 and
    // 675; the last would be 825 without the limit set by the screen. The first height is worked
    // out in the same order as the window's, so the rounding agrees: for 1000 it is 666, then 499,
    // not 500.
    const Case cases[] = {
        { "window lower than the screen", QRect(40, 30, 1024, screenHeight * 2 / 3),
            screenHeight * 2 / 3 * 3 / 4 },
        { "window as high as the screen", QRect(0, 0, 1920, screenHeight), screenHeight * 3 / 4 },
        { "window higher than the screen", QRect(0, 0, 1024, screenHeight + 200), screenHeight * 3 / 4 },
    };
    LEn en;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* page = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.setGeometry(c.window);
        window.show();
        // The sheet is given the page inside the window, yet its place is compared with the whole
        // window.
        SearchSheet sheet(&en, QStringLiteral("Items"), noSearchRows, page);
        sheet.show();
        const QRect placed = sheet.geometry();
        const QRect frame = window.geometry();
        EXPECT_EQ(placed.height(), c.height);
        EXPECT_EQ(placed.bottom(), frame.bottom());
        EXPECT_EQ(placed.left(), frame.left());
        EXPECT_EQ(placed.width(), frame.width());
        EXPECT_GT(placed.top(), frame.top());
    }
}

// 100,000 matches: the sheet makes the rows it paints and the one chosen, never the rest, on
// opening and after a keystroke.
TEST(SearchSheetRows, MakesOnlyTheRowsItShows)
{
    LEn en;
    QWidget window;
    auto* page = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    // Shared, because the row maker is copied into the SearchRows and runs long after the query
    // returned. The set is sorted, so its last element is the highest row made.
    auto made = std::make_shared<std::set<int>>();
    const auto query = [made](const QString& text) {
        // The count depends on the text, so waiting for 60000 shows that the new search has
        // replaced the opening one.
        const int count = text.isEmpty() ? 100000 : 60000;
        return QtFuture::makeReadyFuture(
            SearchRows { count, [made, text](int i) {
                            made->insert(i);
                            return SearchRow { text + QString::number(i), QStringLiteral("6200"), i };
                        } });
    };
    SearchSheet sheet(&en, QStringLiteral("Items"), query, page);
    sheet.show();
    QAbstractItemView* list = sheet.body()->list();
    struct Case {
        const char* typed;
        int count;
    };
    for (const Case& c : { Case { "", 100000 }, Case { "a", 60000 } }) {
        SCOPED_TRACE(c.typed);
        // Emptied before each search, so the set holds what this text alone caused to be made.
        made->clear();
        sheet.setSearchText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == c.count; }));
        // Paints the sheet into a picture at once, which makes the list ask for the rows it shows
        // without waiting for a paint event.
        sheet.grab();
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // The extra one is for a row cut off at the bottom: a view 500 high with rows of 48 gives
        // 10 + 1 = 11. Up to 12 rows, numbered 0 to 11, may then be made.
        const int onScreen = list->viewport()->height() / rowHeight + 1;
        // Reading the last element of an empty set is undefined, so this has to stop the test
        // first.
        ASSERT_FALSE(made->empty());
        EXPECT_LE(int(made->size()), onScreen + 1);
        EXPECT_LE(*made->rbegin(), onScreen);
        // Comes after the counting, since asking for a row may itself make one.
        EXPECT_EQ(sheet.rowAt(1).title, QString::fromLatin1(c.typed) + QStringLiteral("1"));
    }
    // Row 45000 lies far below the painted ones, and choosing it must make that one row without
    // those on the way to it.
    made->clear();
    sheet.choose(45000);
    ASSERT_NE(sheet.chosen(), nullptr);
    EXPECT_EQ(std::any_cast<int>(sheet.chosen()->row), 45000);
    EXPECT_EQ(*made, std::set<int> { 45000 });
}

// A person at the keyboard: types into the input, goes down into the list, moves on a row and
// picks it with Enter; Esc leaves the sheet with nothing chosen. A tap on a row picks that row.
TEST(SearchSheetKeys, TypeArrowDownAndEnterPickTheRowShown)
{
    LEn en;
    QWidget window;
    auto* page = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    const QStringList names = { "Rice", "Rye bread", "Sugar", "Sugar cubes", "Salt" };
    const auto query = [names](const QString& text) {
        QList<SearchRow> rows;
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].contains(text, Qt::CaseInsensitive))
                rows.append({ names[i], QString::number(i), i });
        }
        return QtFuture::makeReadyFuture(SearchRows::of(rows));
    };
    struct Case {
        const char* name;
        const char* typed;
        QList<int> keys;
        std::optional<int> chosen;
    };
    // "r" matches all but Salt, giving 0, 1, 2, 3; "s" gives 2, 3, 4 and "sug" gives 2, 3. The
    // first Down enters the list on the first match, so Down, Down, Up after "s" goes 2, 3, 2, and
    // End after "r" lands on 3.
    const Case cases[] = {
        { "down onto the first match", "sug", { Qt::Key_Down, Qt::Key_Return }, 2 },
        { "down twice", "r", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter }, 1 },
        { "down and up again", "s", { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return }, 2 },
        { "End onto the last row", "r", { Qt::Key_Down, Qt::Key_End, Qt::Key_Return }, 3 },
        { "End and Home again", "r", { Qt::Key_Down, Qt::Key_End, Qt::Key_Home, Qt::Key_Return }, 0 },
        { "Esc in the input", "sug", { Qt::Key_Escape }, std::nullopt },
        { "Esc in the list", "sug", { Qt::Key_Down, Qt::Key_Escape }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchSheet sheet(&en, QStringLiteral("Items"), query, page);
        sheet.show();
        // Keys go to the widget with the focus, so the window has to be on the screen and the
        // input focused before any are sent.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.body()->input()->hasFocus(); }));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        const QString typed = QString::fromLatin1(c.typed);
        const int matches = int(std::count_if(names.begin(), names.end(),
            [&](const QString& n) { return n.contains(typed, Qt::CaseInsensitive); }));
        // Keys sent earlier could land on the rows of an older text. All five names show at first,
        // and no case matches five, so the count cannot be right before the search has run. "su"
        // already gives the two rows of "sug", so passing there does no harm.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == matches; }));
        for (int key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return !sheet.isVisible(); }));
        EXPECT_EQ(sheet.result(), c.chosen ? QDialog::Accepted : QDialog::Rejected);
        if (c.chosen) {
            ASSERT_NE(sheet.chosen(), nullptr);
            EXPECT_EQ(std::any_cast<int>(sheet.chosen()->row), *c.chosen);
        } else {
            EXPECT_EQ(sheet.chosen(), nullptr);
        }
    }

    {
        SCOPED_TRACE("a letter typed in the list goes on into the input");
        SearchSheet sheet(&en, QStringLiteral("Items"), query, page);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.body()->input(), QStringLiteral("r"));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == 4; }));
        QTest::keyClick(sheet.body()->input(), Qt::Key_Down);
        ASSERT_TRUE(sheet.body()->list()->hasFocus());
        // The letter must not be lost or start a new text: it is added to the "r" already there,
        // and "ry" leaves Rye bread alone, number 1.
        QTest::keyClick(sheet.body()->list(), Qt::Key_Y);
        EXPECT_TRUE(sheet.body()->input()->hasFocus());
        EXPECT_EQ(sheet.body()->input()->text(), QStringLiteral("ry"));
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == 1; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return !sheet.isVisible(); }));
        ASSERT_NE(sheet.chosen(), nullptr);
        EXPECT_EQ(std::any_cast<int>(sheet.chosen()->row), 1);
    }

    SCOPED_TRACE("a tap on a row");
    SearchSheet sheet(&en, QStringLiteral("Items"), query, page);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.setSearchText(QStringLiteral("sugar"));
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return sheet.rowCount() == 2; }));
    QAbstractItemView* list = sheet.body()->list();
    // The second match of "sugar" is Sugar cubes, row 1 in the list but number 3 in names.
    // visualRect is measured in the viewport, so the tap goes to the viewport and not to the list
    // itself.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(tavlo::test::tapAt(list->viewport(), second.center()));
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !sheet.isVisible(); }));
    ASSERT_NE(sheet.chosen(), nullptr);
    EXPECT_EQ(std::any_cast<int>(sheet.chosen()->row), 3);
}

} // namespace
