/*
 * Tests the bounds of the desktop window and the way it closes. A stored string goes through
 * parseBounds() and then onScreen(), which moves or shrinks the rectangle until window and frame
 * fit a screen; init() applies that result, and later moves go back into the settings. Closing
 * waits for a step given as a future: the window refuses to close until the future ends, then
 * goes, even if the step failed.
 */
#include "shell_fixture.h"

#include "tavlo/ui/shell/desktop.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tavlo::test {

namespace {

TEST(DesktopBounds, OnlyFourNumbersOfAtLeast900By600AreRestored)
{
    struct Case {
        const char* text;
        std::optional<QRect> bounds;
    };
    // The limits hold for the size alone: a negative position is kept, and one pixel less in width
    // or height rejects the whole string. Fractions are rounded one by one, so 10.4, 20.6 and
    // 1280.5 become 10, 21 and 1281.
    const Case cases[] = {
        { "10,20,900,600", QRect(10, 20, 900, 600) },
        { "-1200,-5,1000,700", QRect(-1200, -5, 1000, 700) },
        { "10.4,20.6,1280.5,720", QRect(10, 21, 1281, 720) },
        { "10,20,899,600", std::nullopt },
        { "10,20,900,599", std::nullopt },
        { "10,20,900", std::nullopt },
        { "10,20,900,600,5", std::nullopt },
        { "10,x,900,600", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Desktop::parseBounds(QString::fromLatin1(c.text)), c.bounds) << c.text;
}

TEST(DesktopBounds, WindowOffEveryScreenIsMovedOntoTheFirst)
{
    // The second screen lies to the left of the first, so its x values are negative.
    const QList<QRect> screens { QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1000) };
    EXPECT_EQ(Desktop::onScreen(QRect(-1200, 10, 1000, 700), screens), QRect(-1200, 10, 1000, 700));
    // The left monitor was removed.
    EXPECT_EQ(Desktop::onScreen(QRect(-1200, 10, 1000, 700), { screens[0] }), QRect(0, 0, 1000, 700));
    // Larger than the screen both ways, so it takes the screen's full size; no frame is passed
    // here to be left room for.
    EXPECT_EQ(Desktop::onScreen(QRect(5000, 5000, 2500, 1200), { screens[0] }), QRect(0, 0, 1920, 1040));
}

TEST(DesktopBounds, LargerThanTheScreenIsShrunkOntoItWithItsTitleBar)
{
    const QRect laptop(0, 0, 1366, 728); // 1366 x 768 less a task bar
    // Left 8, top 31, right 8, bottom 8. That leaves 1366 - 16 = 1350 by 728 - 39 = 689 for the
    // window, starting at 8, 31.
    const QMargins frame(8, 31, 8, 8);
    struct Case {
        const char* what;
        QRect stored, expected;
    };
    // Width and height are fitted separately: in the third row y and height stay, since 100 + 600
    // + 8 = 708 is within 728.
    const Case cases[] = {
        { "fits: as stored", QRect(40, 60, 1200, 640), QRect(40, 60, 1200, 640) },
        { "stored on a 1920 x 1080 monitor", QRect(10, 31, 1900, 1040), QRect(8, 31, 1350, 689) },
        { "too wide only", QRect(100, 100, 1600, 600), QRect(8, 100, 1350, 600) },
        { "too tall, title above the top", QRect(0, -20, 1000, 900), QRect(8, 31, 1000, 689) },
    };
    for (const Case& c : cases) {
        const QRect got = Desktop::onScreen(c.stored, { laptop }, frame);
        EXPECT_EQ(got, c.expected) << c.what;
        // The rectangles leave out the frame, so it is added back before the test: 8 + 1350 + 8 =
        // 1366 just fills the width.
        EXPECT_TRUE(laptop.contains(got.marginsAdded(frame))) << c.what;
    }
    // A screen smaller than the minimum size: the minimum wins, the title bar stays on screen.
    const QRect tiny = Desktop::onScreen(QRect(0, 0, 1280, 720), { QRect(0, 0, 800, 560) }, frame);
    EXPECT_EQ(tiny.size(), QSize(900, 600));
    EXPECT_EQ(tiny.top(), 31);
}

TEST(DesktopBounds, FrameIsThePlatformsOnceKnownElseATypicalTitleBar)
{
    QWidget window;
    // The window has not been shown, so there is no platform frame to measure; the fallback has a
    // top margin and nothing at the sides or below.
    EXPECT_EQ(Desktop::frameOf(&window), QMargins(0, Desktop::typicalTitleBar, 0, 0));
}

class DesktopTest : public ShellTest { };

TEST_F(DesktopTest, RestoresStoredBoundsAndSavesMovesSilently)
{
    auto settings = loadSettings();
    settings->setWindowBounds(QStringLiteral("0,0,1000,650"));
    QWidget window;
    Desktop desktop(&window, settings.get(), [] { return QtFuture::makeReadyFuture(); });
    desktop.init();
    // Restored as fitted to this screen (the offscreen one is smaller than the stored size).
    EXPECT_EQ(window.geometry(),
        Desktop::onScreen(QRect(0, 0, 1000, 650), { QGuiApplication::primaryScreen()->availableGeometry() },
            Desktop::frameOf(&window)));

    EXPECT_EQ(window.minimumSize(), QSize(900, 600));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUV Tavlo"));
    int notices = 0;
    // Connected after the bounds were set and restored, so it counts the notices of the moves
    // below and no earlier ones.
    QObject::connect(settings.get(), &Settings::changed, [&] { ++notices; });
    window.setGeometry(20, 30, 1100, 700);
    QCoreApplication::processEvents();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->windowBounds(),
        QStringLiteral("%1,%2,%3,%4")
            .arg(window.geometry().x())
            .arg(window.geometry().y())
            .arg(window.geometry().width())
            .arg(window.geometry().height()));
    EXPECT_EQ(notices, 0);
}

TEST_F(DesktopTest, CloseRunsTheCloseStepOnceThenCloses)
{
    QWidget window;
    int steps = 0;
    // The test holds the promise and so decides when the step ends.
    QPromise<void> step;
    Desktop desktop(&window, nullptr, [&] {
        ++steps;
        step.start();
        return step.future();
    });
    desktop.init();
    window.show();
    EXPECT_FALSE(window.close());
    // This close comes while the step is still pending; it is refused as well and must not start a
    // second step.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(window.isVisible());
    step.finish();
    EXPECT_TRUE(spinUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(steps, 1);
}

TEST_F(DesktopTest, FailingCloseStepStillClosesTheWindow)
{
    QWidget window;
    // The step throws from the call itself and returns no future. With no return statement to
    // deduce from, the lambda has to spell out its return type.
    Desktop desktop(&window, nullptr, []() -> QFuture<void> { throw AppError("backup broke"); });
    desktop.init();
    window.show();
    window.close();
    EXPECT_TRUE(spinUntil([&] { return !window.isVisible(); }));
}

TEST_F(DesktopTest, FullScreenTogglesBack)
{
    QWidget window;
    Desktop desktop(&window, nullptr, {});
    desktop.init();
    window.show();
    desktop.toggleFullScreen();
    EXPECT_TRUE(window.isFullScreen());
    desktop.toggleFullScreen();
    EXPECT_FALSE(window.isFullScreen());
}

} // namespace

} // namespace tavlo::test
