// The customer display host with the program's own display screen in a real top-level window.
// The offscreen platform is given its monitors by a configuration file (one, two or three screens
// named DISPLAY1.., DISPLAY1 the primary); each group runs under its own CTest entry and skips
// elsewhere.
#include "runner/customer_display_host.h"

#include "runner/main_window.h"
#include "support/test_support.h"
#include "tavlo/app_main.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVariantList>
#include <QVariantMap>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tavlo;
using namespace tavlo::runner;
using tavlo::test::spinUntil;

namespace {

// The configured monitors: as many as asked, named by the configuration file.
bool haveScreens(int count)
{
    // Checking the size first keeps front() away from an empty list.
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.size() == count && screens.front()->name() == QStringLiteral("DISPLAY1");
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Searches all top-level widgets by object name and not through the host, so it also finds a
// window the host has lost track of.
QList<QWidget*> displayWindows()
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("customerDisplayWindow"))
            found.append(w);
    return found;
}

// The application's end: what the host said, as "state true", "fromDisplay ready {…}".
class HostTest : public ::testing::Test {
protected:
    HostTest()
    {
        auto ends = MessageChannel::pair(CustomerDisplayHost::channelName());
        appEnd = ends.first;
        runnerEnd = ends.second;
        // Records the two notices the host sends and answers any other method with an empty
        // success, which drain() relies on for its probe. It is set before the host exists, so no
        // notice is missed.
        appEnd->setHandler([this](const QString& method, const QVariant& arguments) {
            const QVariantMap map = arguments.toMap();
            if (method == QStringLiteral("state"))
                heard.append(QStringLiteral("state ")
                    + (map.value(QStringLiteral("open")).toBool() ? QStringLiteral("true")
                                                                  : QStringLiteral("false")));
            else if (method == QStringLiteral("fromDisplay"))
                heard.append(QStringLiteral("fromDisplay ") + map.value(QStringLiteral("method")).toString()
                    + u' ' + map.value(QStringLiteral("json")).toString());
            return ChannelReply::of();
        });
        // startWorks is read at each opening, so a test can still change it after the host has
        // been built. When it is false, appMain is not called.
        host = std::make_unique<CustomerDisplayHost>(
            runnerEnd, [this](const AppHost& display) { return startWorks && appMain(display) == 0; });
    }
    ~HostTest() override
    {
        // The host is destroyed here by hand, ahead of the other members, so that the check below
        // can see whether it took its window with it. After a test that moved the host away this
        // does nothing.
        host.reset();
        EXPECT_TRUE(displayWindows().isEmpty());
    }

    // Makes the asynchronous call look like a plain one by processing events until the reply is
    // in. If none comes, the test is marked failed and a failed reply is returned, so callers
    // never read an empty optional.
    ChannelReply call(const QString& method, const QVariant& arguments = {})
    {
        std::optional<ChannelReply> reply;
        appEnd->invoke(method, arguments, [&](const ChannelReply& r) { reply = r; });
        EXPECT_TRUE(spinUntil([&] { return reply.has_value(); }));
        return reply.value_or(ChannelReply::failed(QStringLiteral("no answer")));
    }
    // An empty id leaves the choice of screen to the host. The result tells whether a display is
    // open, while a failed call is reported here.
    bool openOn(const QString& id)
    {
        const ChannelReply reply = call(QStringLiteral("open"), QVariantMap { { QStringLiteral("id"), id } });
        EXPECT_TRUE(reply.ok());
        return reply.value.toBool();
    }
    // Every notice the host sent so far has arrived.
    void drain()
    {
        // The probe leaves from the same end as the host's notices and is handled after them, so
        // its answer proves that they have been recorded. Tests call this before they check that
        // something was not sent.
        bool answered = false;
        runnerEnd->invoke(QStringLiteral("probe"), {}, [&](const ChannelReply&) { answered = true; });
        ASSERT_TRUE(spinUntil([&] { return answered; }));
    }
    // Null while no window is open or when its content is something other than the display screen.
    CustomerDisplayApp* screenApp() const
    {
        return host->popup() ? qobject_cast<CustomerDisplayApp*>(host->popup()->centralWidget()) : nullptr;
    }

    std::shared_ptr<MessageChannel> appEnd;
    std::shared_ptr<MessageChannel> runnerEnd;
    QStringList heard;
    // Set to false to make the host's start function fail.
    bool startWorks = true;
    std::unique_ptr<CustomerDisplayHost> host;
};

class CustomerDisplayHostOne : public HostTest {
protected:
    void SetUp() override
    {
        if (!haveScreens(1))
            GTEST_SKIP() << "needs the one-screen configuration (CTest entry runner_display_one)";
    }
};
class CustomerDisplayHostTwo : public HostTest {
protected:
    void SetUp() override
    {
        if (!haveScreens(2))
            GTEST_SKIP() << "needs the two-screen configuration (CTest entry runner_display_two)";
    }
};
class CustomerDisplayHostThree : public HostTest {
protected:
    void SetUp() override
    {
        if (!haveScreens(3))
            GTEST_SKIP() << "needs the three-screen configuration (CTest entry runner_display_three)";
    }
};

TEST_F(CustomerDisplayHostOne, AnEmptyIdRepliesFalseAndTheScreensOwnIdCoversIt)
{
    // With the primary screen alone there is no secondary one to choose, so the host refuses
    // without a notice and without making a window.
    EXPECT_FALSE(openOn(QString()));
    drain();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(displayWindows().isEmpty());

    // The primary is never picked automatically here, but it is used when named.
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY1")));
    ASSERT_NE(host->popup(), nullptr);
    EXPECT_EQ(host->popup()->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(host->popup()->screen(), QGuiApplication::primaryScreen());
    EXPECT_EQ(host->currentMonitor(), QStringLiteral("DISPLAY1"));
}

TEST_F(CustomerDisplayHostOne, ScreensNameAMonitorWithoutModelByTheDigitsOfItsId)
{
    const ChannelReply reply = call(QStringLiteral("screens"));
    ASSERT_TRUE(reply.ok());
    // Compares the whole list, so a renamed, missing or additional key fails as well as a wrong
    // value.
    EXPECT_EQ(reply.value.toList(),
        (QVariantList { QVariantMap { { QStringLiteral("id"), QStringLiteral("DISPLAY1") },
            { QStringLiteral("name"), QStringLiteral("Display 1") }, { QStringLiteral("width"), 1280 },
            { QStringLiteral("height"), 720 }, { QStringLiteral("primary"), true } } }));
}

TEST_F(CustomerDisplayHostTwo, OpensARealFramelessWindowOnTheSecondScreenThatTakesNoFocus)
{
    EXPECT_TRUE(openOn(QString()));
    // A QPointer turns null when the window is destroyed, so the waiting condition below can test
    // it without touching a dead object.
    QPointer<QMainWindow> popup = host->popup();
    ASSERT_NE(popup, nullptr);
    QScreen* second = screenNamed(QStringLiteral("DISPLAY2"));
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->parentWidget(), nullptr);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Tavlo customer display"));
    const Qt::WindowFlags flags = popup->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    // Together with WA_ShowWithoutActivating this keeps the focus where it was when the display
    // opens.
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(popup->windowType(), Qt::Tool);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(popup->screen(), second);
    EXPECT_EQ(popup->geometry(), second->geometry());
    // The reply to "open" does not have to mean that the window is already on the screen.
    ASSERT_TRUE(spinUntil([&] { return popup && popup->isVisible(); }));
    ASSERT_NE(popup->windowHandle(), nullptr);
    EXPECT_EQ(popup->windowHandle()->screen(), second);
    EXPECT_NE(screenApp(), nullptr) << "the display screen is the window's content";
    // The display says "ready" once; the host passes its text on unchanged.
    ASSERT_TRUE(spinUntil([&] { return heard.size() >= 2; }));
    drain();
    // Waiting for two entries and then draining makes this an exact check: a repeated "ready" or a
    // third notice would show up in the list.
    EXPECT_EQ(heard,
        (QStringList {
            QStringLiteral("state true"), QStringLiteral(R"(fromDisplay ready {"type":"ready"})") }));
    EXPECT_TRUE(call(QStringLiteral("isOpen")).value.toBool());
}

TEST_F(CustomerDisplayHostTwo, OpeningTwiceOnOneScreenSendsNoSecondState)
{
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY2")));
    QPointer<QMainWindow> first = host->popup();
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY2")));
    // The fallback is DISPLAY2, where the window already is, so this call must change nothing
    // either.
    EXPECT_TRUE(openOn(QStringLiteral("HDMI-9"))) << "an unknown id takes the first secondary screen";
    drain();
    EXPECT_EQ(host->windowsMade(), 1);
    EXPECT_EQ(host->popup(), first.data());
    EXPECT_EQ(heard.count(QStringLiteral("state true")), 1);
    EXPECT_FALSE(heard.contains(QStringLiteral("state false")));
}

TEST_F(CustomerDisplayHostTwo, AnotherScreenWhileOpenSendsFalseThenTrueWithANewWindow)
{
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY2")));
    QPointer<QMainWindow> first = host->popup();
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY1")));
    drain();
    // The old window has to be destroyed and not just hidden when the screen changes.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(host->windowsMade(), 2);
    EXPECT_EQ(host->popup()->screen(), screenNamed(QStringLiteral("DISPLAY1")));
    // Keeps only the state notices, since each new display also sends its own "ready" in between.
    QStringList states = heard.filter(QStringLiteral("state "));
    EXPECT_EQ(states,
        (QStringList {
            QStringLiteral("state true"), QStringLiteral("state false"), QStringLiteral("state true") }));
    EXPECT_EQ(displayWindows().size(), 1);
}

TEST_F(CustomerDisplayHostTwo, PostsReachTheDisplayUnchangedAndNothingWhileClosed)
{
    // A post with no display open is still answered with an empty success.
    EXPECT_TRUE(call(QStringLiteral("post"),
        QVariantMap {
            { QStringLiteral("json"), QStringLiteral(R"({"type":"cart","lines":[{"name":"x"}]})") } })
                    .value.isNull());
    EXPECT_TRUE(openOn(QString()));
    CustomerDisplayApp* app = screenApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->applied(), 0) << "the post before the opening was dropped";
    EXPECT_TRUE(app->cart().isEmpty());
    int applied = 0;
    QObject::connect(app, &CustomerDisplayApp::messageApplied, [&] { ++applied; });
    const QString cart = QStringLiteral(R"({"type":"cart","lines":[],"sub":"١٢","net":"3.00","rows":0})");
    // An empty text, a number in place of text and a bare string in place of a map are each
    // answered but not passed on. The valid cart goes last, so by the time it is applied the other
    // three have been dealt with, and the count must be exactly 1.
    for (const QVariant& arguments : { QVariant(QVariantMap { { QStringLiteral("json"), QString() } }),
             QVariant(QVariantMap { { QStringLiteral("json"), 5 } }), QVariant(QStringLiteral("{}")),
             QVariant(QVariantMap { { QStringLiteral("json"), cart } }) })
        EXPECT_TRUE(call(QStringLiteral("post"), arguments).ok());
    ASSERT_TRUE(spinUntil([&] { return applied > 0; }));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(app->cart().sub, QStringLiteral("١٢")) << "the text arrives unchanged";
    EXPECT_EQ(app->cart().net, QStringLiteral("3.00"));

    EXPECT_TRUE(call(QStringLiteral("close")).value.isNull());
    // Closing a closed display succeeds and is silent: the list below holds a single "state false"
    // for two calls.
    EXPECT_TRUE(call(QStringLiteral("close")).ok());
    drain();
    EXPECT_EQ(heard.filter(QStringLiteral("state ")),
        (QStringList { QStringLiteral("state true"), QStringLiteral("state false") }));
    EXPECT_FALSE(call(QStringLiteral("isOpen")).value.toBool());
    // An unknown method is told apart from one that failed.
    EXPECT_EQ(call(QStringLiteral("reboot")).kind, ChannelReply::Kind::notImplemented);
}

TEST_F(CustomerDisplayHostTwo, TheDisplaysReadyReachesTheServiceThroughTheHostAndItsStateComesBack)
{
    // The application's own display service at the application's end of the channel.
    CustDisplay service(appEnd);
    CartSnapshot cart;
    CartLineSnap sugar;
    sugar.name = QStringLiteral("سكر");
    sugar.total = QStringLiteral("3.00");
    cart.lines.push_back(sugar);
    cart.net = QStringLiteral("3.00");
    // No window exists yet, so the service has to keep the cart and the live weighing until a
    // display asks for them.
    service.post(cart);
    LiveWeigh live;
    live.name = QStringLiteral("تفاح");
    live.weight = QStringLiteral("1.250");
    service.setLive(live);

    // Opened on the host directly and not through the service, which therefore learns of it only
    // from the channel.
    ASSERT_TRUE(host->open(QString()));
    CustomerDisplayApp* app = screenApp();
    ASSERT_NE(app, nullptr);
    // Nothing was posted while the window opened: the state comes in answer to "ready".
    ASSERT_TRUE(spinUntil([&] { return app->cart() == cart && app->live() == live; }));
    EXPECT_TRUE(service.isOpen());
    EXPECT_EQ(app->style(), service.style());
    EXPECT_TRUE(app->view()->cartMode());
    EXPECT_TRUE(app->view()->shownLive().has_value());
    // Closed while the service, a local of this test, is still there to hear the last notice.
    host->close();
}

TEST_F(CustomerDisplayHostTwo, AWindowClosedOrDestroyedFromOutsideIsTornDownAndSaysSo)
{
    EXPECT_TRUE(openOn(QString()));
    // Closing is noticed through events and is waited for. Deleting the window further down must
    // be noticed at once, as no events are processed before the check there.
    host->popup()->close();
    ASSERT_TRUE(spinUntil([&] { return !host->isOpen(); }));
    EXPECT_TRUE(openOn(QString()));
    delete host->popup();
    EXPECT_FALSE(host->isOpen());
    EXPECT_EQ(host->currentMonitor(), QString());
    drain();
    // Each of the two ways of losing the window gives one "state false", neither none nor two.
    EXPECT_EQ(heard.filter(QStringLiteral("state ")),
        (QStringList { QStringLiteral("state true"), QStringLiteral("state false"),
            QStringLiteral("state true"), QStringLiteral("state false") }));
}

TEST_F(CustomerDisplayHostTwo, ADisplayThatCannotStartRepliesFalseAfterAClosingNotice)
{
    // Takes effect although the host already exists, because its start function reads the flag
    // when a display opens.
    startWorks = false;
    EXPECT_FALSE(openOn(QString()));
    drain();
    // There is no "state true" before it: an opening is announced only after the display has
    // started.
    EXPECT_EQ(heard, QStringList { QStringLiteral("state false") });
    EXPECT_TRUE(displayWindows().isEmpty());
    EXPECT_FALSE(host->isOpen());
}

TEST_F(CustomerDisplayHostTwo, NoDisplayWindowOutlivesTheMainWindow)
{
    auto window = std::make_unique<MainWindow>();
    window->setCentralWidget(new QLabel(QStringLiteral("content")));
    // The window now owns the host and the fixture's pointer is empty, so the test goes on through
    // the pointer the window hands out.
    window->setCustomerDisplayHost(std::move(host));
    CustomerDisplayHost* owned = window->customerDisplayHost();
    EXPECT_TRUE(owned->open(QString()));
    ASSERT_TRUE(spinUntil([&] { return owned->popup() && owned->popup()->isVisible(); }));
    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    window->show();
    window->close();
    // By the time the main window reports itself closed, the display window must already be gone.
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_TRUE(displayWindows().isEmpty());
    // The last notice went at once, while the content still existed.
    EXPECT_EQ(heard.filter(QStringLiteral("state ")).last(), QStringLiteral("state false"));
}

TEST_F(CustomerDisplayHostThree, TwoSecondaryScreensAndAnEmptyIdTakeTheFirst)
{
    const ChannelReply screens = call(QStringLiteral("screens"));
    ASSERT_EQ(screens.value.toList().size(), 3);
    const QVariantMap third = screens.value.toList()[2].toMap();
    EXPECT_EQ(third.value(QStringLiteral("name")).toString(), QStringLiteral("Display 3"));
    EXPECT_EQ(third.value(QStringLiteral("width")).toInt(), 800);
    EXPECT_FALSE(third.value(QStringLiteral("primary")).toBool());

    EXPECT_TRUE(openOn(QString()));
    // DISPLAY2 is the first screen after the primary.
    EXPECT_EQ(host->currentMonitor(), QStringLiteral("DISPLAY2"));
    EXPECT_EQ(host->popup()->geometry(), screenNamed(QStringLiteral("DISPLAY2"))->geometry());
    EXPECT_TRUE(openOn(QStringLiteral("DISPLAY3")));
    EXPECT_EQ(host->popup()->screen(), screenNamed(QStringLiteral("DISPLAY3")));
    // The screens stand side by side, so the third starts at 1280 + 1024 = 2304.
    EXPECT_EQ(host->popup()->geometry(), QRect(2304, 0, 800, 600));
    // Arguments of the wrong shape read as an automatic choice.
    EXPECT_TRUE(call(QStringLiteral("open"), QStringLiteral("DISPLAY3")).value.toBool());
    // The bare string held no id to read, so the window moved from DISPLAY3 back to the first
    // secondary screen.
    EXPECT_EQ(host->currentMonitor(), QStringLiteral("DISPLAY2"));
}

} // namespace
