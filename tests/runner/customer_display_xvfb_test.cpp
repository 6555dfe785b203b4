// Under a real X display (the CTest entry runner_display_xvfb runs this binary on xcb under
// Xvfb, with no window manager): the display window opens over the main window and is clicked
// with a real pointer event, and the main window keeps the focus throughout. The pointer is
// driven through the XTEST extension of the server.
#include "runner/customer_display_host.h"

#include "runner/main_window.h"
#include "support/test_support.h"
#include "tavlo/app_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace tavlo;
using namespace tavlo::runner;
using tavlo::test::spinUntil;

namespace {

// A pointer of our own on the server: moves and clicks as a user's mouse would.
class FakePointer {
public:
    FakePointer()
    {
        _xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (_xtst) {
            _motion = reinterpret_cast<Motion>(dlsym(_xtst, "XTestFakeMotionEvent"));
            _button = reinterpret_cast<Button>(dlsym(_xtst, "XTestFakeButtonEvent"));
        }
        _display = XOpenDisplay(nullptr);
    }
    ~FakePointer()
    {
        if (_display)
            XCloseDisplay(_display);
        if (_xtst)
            dlclose(_xtst);
    }
    bool usable() const { return _display && _motion && _button; }
    void click(QPoint global)
    {
        _motion(_display, -1, global.x(), global.y(), 0);
        _button(_display, 1, True, 0);
        _button(_display, 1, False, 0);
        XSync(_display, False);
    }

private:
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, Bool, unsigned long);
    void* _xtst = nullptr;
    Motion _motion = nullptr;
    Button _button = nullptr;
    Display* _display = nullptr;
};

// The window that has the server's input focus, asked on the toolkit's own connection: the answer
// comes after every request the toolkit made before it, a focus change included.
xcb_window_t serverFocus()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

// Counts the releases of the mouse inside one window.
class ReleaseCounter : public QObject {
public:
    explicit ReleaseCounter(QWidget* window)
        : _window(window)
    {
        qApp->installEventFilter(this);
    }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() && _window
            && static_cast<QWidget*>(watched)->window() == _window)
            ++releases;
        return false;
    }

private:
    QPointer<QWidget> _window;
};

TEST(CustomerDisplayXvfb, TheMainWindowStaysActiveWhenTheDisplayOpensAndWhenItIsClicked)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (the runner_display_xvfb entry)";
    FakePointer pointer;
    if (!pointer.usable())
        GTEST_SKIP() << "the X server offers no XTEST pointer";

    auto [appEnd, runnerEnd] = MessageChannel::pair(CustomerDisplayHost::channelName());
    appEnd->setHandler([](const QString&, const QVariant&) { return ChannelReply::of(); });
    MainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("content")));
    window.setCustomerDisplayHost(std::make_unique<CustomerDisplayHost>(
        runnerEnd, [](const AppHost& display) { return appMain(display) == 0; }));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &window; }));
    const auto mainId = xcb_window_t(window.winId());
    ASSERT_EQ(serverFocus(), mainId);

    // With one monitor, its own id puts the display over the main window.
    CustomerDisplayHost* host = window.customerDisplayHost();
    ASSERT_TRUE(host->open(QGuiApplication::primaryScreen()->name()));
    QPointer<QMainWindow> popup = host->popup();
    ASSERT_TRUE(
        spinUntil([&] { return popup && popup->windowHandle() && popup->windowHandle()->isExposed(); }));
    EXPECT_EQ(serverFocus(), mainId);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);

    ReleaseCounter counter(popup);
    pointer.click(popup->geometry().center());
    ASSERT_TRUE(spinUntil([&] { return counter.releases > 0; })) << "the click reached the display";
    EXPECT_EQ(serverFocus(), mainId);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
}

} // namespace
