#include "runner/main_window.h"

#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlo::runner;

namespace {

using Journal = std::shared_ptr<QStringList>;

class FakeKeyboardHost : public TouchKeyboardHost {
public:
    explicit FakeKeyboardHost(Journal journal)
        : _journal(std::move(journal))
    {
    }
    ~FakeKeyboardHost() override { _journal->append(QStringLiteral("keyboard released")); }

private:
    Journal _journal;
};

// Releasing the display tells the application that it closed, as the real host does.
class FakeDisplayHost : public CustomerDisplayHost {
public:
    FakeDisplayHost(Journal journal, QPointer<QWidget> content)
        : _journal(std::move(journal))
        , _content(std::move(content))
    {
        _window = std::make_unique<QWidget>();
        _window->setWindowTitle(QStringLiteral("Tavlo customer display"));
        _window->show();
    }
    ~FakeDisplayHost() override
    {
        _window.reset();
        _journal->append(_content ? QStringLiteral("display released, state false reached the content")
                                  : QStringLiteral("display released after the content"));
    }

private:
    Journal _journal;
    QPointer<QWidget> _content;
    std::unique_ptr<QWidget> _window;
};

// A main window as the runner builds it: content from the module, both hosts in their slots.
struct Assembled {
    Journal journal = std::make_shared<QStringList>();
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    QPointer<QWidget> content;

    Assembled()
    {
        auto* label = new QLabel(QStringLiteral("content"));
        content = label;
        QObject::connect(
            label, &QObject::destroyed, [j = journal] { j->append(QStringLiteral("content released")); });
        window->setCentralWidget(label);
        window->setTouchKeyboardHost(std::make_unique<FakeKeyboardHost>(journal));
        window->setCustomerDisplayHost(std::make_unique<FakeDisplayHost>(journal, content));
        QObject::connect(
            window.get(), &MainWindow::closed, [j = journal] { j->append(QStringLiteral("closed")); });
    }
};

bool displayWindowOpen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == QStringLiteral("Tavlo customer display"))
            return true;
    }
    return false;
}

} // namespace

TEST(MainWindow, AFirstStartFitsTheWindowWithItsFrameOnTheScreen)
{
    // 1280 x 720 at (10, 10) where that fits with the frame, else as much as fits, on the screen.
    struct Case {
        const char* what;
        QRect available;
        QRect place;
    };
    const Case cases[] = {
        { "full HD less a task bar", QRect(0, 0, 1920, 1040), QRect(10, 10, 1280, 720) },
        { "just enough", QRect(0, 0, 1306, 770), QRect(10, 10, 1280, 720) },
        { "1024 x 768", QRect(0, 0, 1024, 768), QRect(0, 8, 1008, 720) },
        { "1024 x 768 less a bottom task bar", QRect(0, 0, 1024, 728), QRect(0, 0, 1008, 688) },
        { "a task bar on the left", QRect(60, 0, 964, 768), QRect(60, 8, 948, 720) },
        { "a second screen to the right", QRect(1920, 0, 1024, 768), QRect(1920, 8, 1008, 720) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect place = MainWindow::firstPlace(c.available);
        EXPECT_EQ(place, c.place);
        // The place's corner is the frame's (move() places the frame): with its frame around it,
        // the window stays inside the free area.
        const QMargins f = MainWindow::frameAllowance;
        const QRect frame(place.topLeft(), place.size() + QSize(f.left() + f.right(), f.top() + f.bottom()));
        EXPECT_TRUE(c.available.contains(frame));
    }
}

TEST(MainWindow, KeepsTheTitleSizeAndPlace)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUV Tavlo"));
    // The test screen (the offscreen platform's 800 x 600) is smaller than the window.
    const QRect place = MainWindow::firstPlace(QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(window.size(), place.size());
    EXPECT_EQ(window.pos(), place.topLeft());
    EXPECT_EQ(window.customerDisplayHost(), nullptr);
    EXPECT_EQ(window.touchKeyboardHost(), nullptr);
}

TEST(MainWindow, ClosingReleasesKeyboardThenDisplayThenContentThenSaysClosed)
{
    Assembled a;
    a.window->show();
    ASSERT_TRUE(displayWindowOpen());
    ASSERT_TRUE(a.window->close());
    // The release waits for the close call to return: the content may be the one closing.
    EXPECT_TRUE(a.journal->isEmpty());
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return a.journal->contains(QStringLiteral("closed")); }));
    EXPECT_EQ(*a.journal,
        QStringList({ QStringLiteral("keyboard released"),
            QStringLiteral("display released, state false reached the content"),
            QStringLiteral("content released"), QStringLiteral("closed") }));
    EXPECT_EQ(a.window->customerDisplayHost(), nullptr);
    EXPECT_EQ(a.window->touchKeyboardHost(), nullptr);
    EXPECT_FALSE(displayWindowOpen());

    // Released once: a second close and the destruction add nothing.
    a.window->close();
    a.window.reset();
    tavlo::test::spinFor(0);
    EXPECT_EQ(a.journal->size(), 4);
}

TEST(MainWindow, DestroyedWithoutACloseReleasesInTheSameOrder)
{
    Assembled a;
    a.window.reset();
    EXPECT_EQ(*a.journal,
        QStringList({ QStringLiteral("keyboard released"),
            QStringLiteral("display released, state false reached the content"),
            QStringLiteral("content released") }));
    EXPECT_FALSE(displayWindowOpen());
}

TEST(MainWindow, ARefusedCloseKeepsEverything)
{
    Assembled a;
    a.window->show();
    // As the application's own close step does until it has finished.
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Close)
                return false;
            e->ignore();
            return true;
        }
    } refuse;
    a.window->installEventFilter(&refuse);
    EXPECT_FALSE(a.window->close());
    tavlo::test::spinFor(0);
    EXPECT_TRUE(a.journal->isEmpty());
    EXPECT_NE(a.window->customerDisplayHost(), nullptr);
    EXPECT_TRUE(a.content);
    a.window->removeEventFilter(&refuse);
}

TEST(MainWindow, BringForwardRestoresAMinimisedWindow)
{
    MainWindow window;
    window.show();
    window.showMaximized();
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());
    window.bringForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    // It comes back as it was before it was minimised.
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}
