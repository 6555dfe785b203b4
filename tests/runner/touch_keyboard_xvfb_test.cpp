// Under a real X display (the CTest entry runner_keyboard_xvfb runs this binary on xcb under Xvfb,
// with no window manager) with the real on-screen keyboard, matchbox-keyboard: the daemon never
// comes up without a window manager, so "show" runs the whole timeline and falls back to the
// keyboard's own window, which the host places across the bottom of the screen.
#include "runner/main_window.h"
#include "runner/touch_keyboard_host.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace tavlo;
using namespace tavlo::runner;
using tavlo::test::spinUntil;

namespace {

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The keyboard's windows as the server has them, asked on a connection of the test's own.
class Server {
public:
    Server()
        : _display(XOpenDisplay(nullptr))
    {
        XSetErrorHandler(ignoreErrors);
    }
    ~Server()
    {
        if (_display)
            XCloseDisplay(_display);
    }
    bool usable() const { return _display != nullptr; }
    Display* display() const { return _display; }

    // Says a window manager runs (what matchbox-keyboard's daemon waits for) until `quiet`.
    void announceWindowManager()
    {
        Window root = DefaultRootWindow(_display);
        _check = XCreateSimpleWindow(_display, root, -10, -10, 1, 1, 0, 0, 0);
        const Atom utf8 = XInternAtom(_display, "UTF8_STRING", False);
        const QByteArray name("tavlo-test");
        XChangeProperty(_display, _check, XInternAtom(_display, "_NET_WM_NAME", False), utf8, 8,
            PropModeReplace, reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
        const Atom check = XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(_display, root, check, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&_check), 1);
        XChangeProperty(_display, _check, check, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&_check), 1);
        XSync(_display, False);
    }
    void quiet()
    {
        XDeleteProperty(
            _display, DefaultRootWindow(_display), XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False));
        if (_check != None)
            XDestroyWindow(_display, _check);
        _check = None;
        XSync(_display, False);
    }

    // Docks the shown keyboard window as a window manager would: across the bottom, `height` high.
    void dock(int height)
    {
        if (const std::optional<Window> w = shownKeyboardWindow()) {
            XMoveResizeWindow(_display, *w, 0, 1080 - height, 1920, unsigned(height));
            XSync(_display, False);
        }
    }

    // The place the shown keyboard asks a window manager for (its position and size hints).
    std::optional<QRect> askedPlace()
    {
        std::optional<QRect> asked;
        const std::optional<Window> w = shownKeyboardWindow();
        XSizeHints* hints = XAllocSizeHints();
        long supplied = 0;
        if (w && hints && XGetWMNormalHints(_display, *w, hints, &supplied)
            && (hints->flags & (USPosition | USSize)) == (USPosition | USSize))
            asked = QRect(hints->x, hints->y, hints->width, hints->height);
        if (hints)
            XFree(hints);
        return asked;
    }

    std::optional<QRect> shownKeyboard()
    {
        std::optional<QRect> found;
        if (const std::optional<Window> w = shownKeyboardWindow()) {
            XWindowAttributes a;
            if (XGetWindowAttributes(_display, *w, &a))
                found = QRect(a.x, a.y, a.width, a.height);
        }
        return found;
    }

    // The shown window named "Keyboard" (matchbox-keyboard's only mark), in screen coordinates.
    std::optional<Window> shownKeyboardWindow()
    {
        Window root = DefaultRootWindow(_display);
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (!XQueryTree(_display, root, &rootReturn, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (!XFetchName(_display, children[i], &name) || !name)
                continue;
            const bool keyboard = qstrcmp(name, "Keyboard") == 0;
            XFree(name);
            XWindowAttributes a;
            if (keyboard && XGetWindowAttributes(_display, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }

private:
    Display* _display;
    Window _check = None;
};

// matchbox-keyboard processes this process started that still run.
int keyboardChildren()
{
    int count = 0;
    const QString me = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLatin1(stat.readAll());
        const int close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        if (rest.size() > 1 && rest[1] == me && rest[0] != QLatin1String("Z")
            && line.contains(QLatin1String("(matchbox-keyboa")))
            ++count;
    }
    return count;
}

struct Heard {
    QStringList lines;
    QList<double> insets;
};

// The view's rectangle on the screen, physical pixels (the display is not scaled).
QRect viewOf(const MainWindow& window)
{
    const QWidget* view = window.centralWidget();
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

double expectedInset(const QRect& view, const QRect& keyboard)
{
    return TouchKeyboardHost::insetFor(view, keyboard);
}

// A main window over the lower part of the 1920 x 1080 screen, with a host of the real keyboard
// whose calls to the application are recorded.
struct Rig {
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    std::shared_ptr<TouchKeyboardHostChannel> channel = std::make_shared<TouchKeyboardHostChannel>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();

    bool up()
    {
        window->setCentralWidget(new QLabel(QStringLiteral("content")));
        window->setGeometry(0, 200, 1280, 880);
        window->show();
        if (!spinUntil([&] { return window->isVisible() && viewOf(*window).bottom() == 1079; }))
            return false;
        channel->setHandler([h = heard](const QString& method, const QVariant& arguments) {
            const QVariantMap map = arguments.toMap();
            if (method == QLatin1String("log"))
                h->lines << map.value(QStringLiteral("text")).toString();
            else if (method == QLatin1String("inset"))
                h->insets << map.value(QStringLiteral("bottom")).toDouble();
        });
        window->setTouchKeyboardHost(std::make_unique<TouchKeyboardHost>(
            window.get(), channel, makeTouchKeyboardBackend(window.get())));
        return true;
    }
    QVariantMap call(const QString& method) { return tavlo::test::await(channel->call(method)); }
};

} // namespace

TEST(TouchKeyboardXvfb, ShowBringsTheKeyboardUpTheInsetFollowsItAndNothingOutlivesTheWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (CTest runner_keyboard_xvfb)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("matchbox-keyboard")).isEmpty())
        << "matchbox-keyboard is in scripts/packages.txt";
    Server server;
    ASSERT_TRUE(server.usable());
    ASSERT_FALSE(server.shownKeyboard().has_value());

    Rig rig;
    ASSERT_TRUE(rig.up());
    std::unique_ptr<MainWindow>& window = rig.window;
    const std::shared_ptr<TouchKeyboardHostChannel>& channel = rig.channel;
    const std::shared_ptr<Heard>& heard = rig.heard;

    QElapsedTimer sinceShow;
    sinceShow.start();
    tavlo::test::await(channel->call(QStringLiteral("show")));
    ASSERT_TRUE(spinUntil([&] { return server.shownKeyboard().has_value(); }));
    const qint64 shownMs = sinceShow.elapsed();
    std::printf("[keyboard] show to the keyboard's window shown: %lld ms\n", static_cast<long long>(shownMs));
    QRect keyboard = *server.shownKeyboard();
    // Across the bottom of the screen.
    EXPECT_EQ(keyboard.left(), 0);
    EXPECT_EQ(keyboard.width(), 1920);
    EXPECT_EQ(keyboard.bottom(), 1079);
    // A window manager is told the place too: without it, it would put the window where it likes
    // (the top of whichever monitor).
    EXPECT_EQ(server.askedPlace(), std::optional<QRect>(keyboard));
    const double covered = expectedInset(viewOf(*window), keyboard);
    ASSERT_GT(covered, 0.0);
    ASSERT_TRUE(spinUntil([&] { return !heard->insets.isEmpty() && heard->insets.last() == covered; }))
        << "insets heard: " << heard->insets.size();
    std::printf(
        "[keyboard] show to the inset %.0f: %lld ms\n", covered, static_cast<long long>(sinceShow.elapsed()));
    EXPECT_EQ(heard->lines,
        QStringList(
            { QStringLiteral("matchbox-daemon: toggle 0x80004005, starting matchbox-keyboard --daemon"),
                QStringLiteral("matchbox-daemon: toggle after start 0x80004005"),
                QStringLiteral("matchbox-daemon: not shown after 16 steps, using matchbox-window") }));
    // The daemon and the keyboard's own window.
    EXPECT_EQ(keyboardChildren(), 2);
    QVariantMap state = tavlo::test::await(channel->call(QStringLiteral("state")));
    EXPECT_TRUE(state.value(QStringLiteral("visible")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("osk")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("paneApi")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("tabtip")).toBool());
    EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QStringLiteral("osk"));
    EXPECT_EQ(state.value(QStringLiteral("inset")).toDouble(), covered);

    // The main window moves up: the view's bottom moves away from the keyboard's top.
    window->move(window->x(), window->y() - 100);
    ASSERT_TRUE(spinUntil([&] { return viewOf(*window).bottom() == 979; }));
    const double moved = expectedInset(viewOf(*window), keyboard);
    ASSERT_NE(moved, covered);
    ASSERT_TRUE(spinUntil([&] { return heard->insets.last() == moved; }))
        << "last inset " << heard->insets.last() << ", expected " << moved;

    // "hide" closes the keyboard the host started; nothing covers the view any more.
    tavlo::test::await(channel->call(QStringLiteral("hide")));
    ASSERT_TRUE(spinUntil([&] { return !server.shownKeyboard().has_value() && keyboardChildren() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return heard->insets.last() == 0.0; }));

    // The next "show" goes straight to the keyboard's own window.
    heard->lines.clear();
    sinceShow.restart();
    tavlo::test::await(channel->call(QStringLiteral("show")));
    ASSERT_TRUE(spinUntil([&] { return server.shownKeyboard().has_value(); }));
    std::printf("[keyboard] a later show to the keyboard's window shown: %lld ms\n",
        static_cast<long long>(sinceShow.elapsed()));
    EXPECT_TRUE(heard->lines.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return heard->insets.last() > 0.0; }));

    // A "show" right after a "hide" brings a new one up while the old one ends.
    tavlo::test::await(channel->call(QStringLiteral("hide")));
    tavlo::test::await(channel->call(QStringLiteral("show")));
    ASSERT_TRUE(spinUntil([&] { return server.shownKeyboard().has_value() && keyboardChildren() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return heard->insets.last() == moved; }));

    // Destroying the main window leaves no keyboard the host started.
    window.reset();
    ASSERT_TRUE(spinUntil([&] { return !server.shownKeyboard().has_value() && keyboardChildren() == 0; }));
    EXPECT_FALSE(channel->serving());
}

TEST(TouchKeyboardXvfb, WithAWindowManagerTheDaemonIsToggledUpMeasuredAndToggledDown)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (CTest runner_keyboard_xvfb)";
    Server server;
    ASSERT_TRUE(server.usable());
    server.announceWindowManager();
    Rig rig;
    ASSERT_TRUE(rig.up());

    QElapsedTimer sinceShow;
    sinceShow.start();
    rig.call(QStringLiteral("show"));
    // The daemon is started at once (the first toggle found none) and toggled up at the second.
    ASSERT_TRUE(spinUntil([&] { return server.shownKeyboard().has_value(); }));
    std::printf("[keyboard] show to the daemon's window shown: %lld ms\n",
        static_cast<long long>(sinceShow.elapsed()));
    ASSERT_TRUE(spinUntil(
        [&] { return rig.call(QStringLiteral("state")).value(QStringLiteral("visible")).toBool(); }));
    QVariantMap state = rig.call(QStringLiteral("state"));
    EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QStringLiteral("tabtip"));
    EXPECT_FALSE(state.value(QStringLiteral("osk")).toBool());
    EXPECT_EQ(rig.heard->lines.value(0),
        QStringLiteral("matchbox-daemon: toggle 0x80004005, starting matchbox-keyboard --daemon"));
    for (const QString& line : std::as_const(rig.heard->lines))
        EXPECT_FALSE(line.contains(QLatin1String("using"))) << qPrintable(line);
    EXPECT_EQ(keyboardChildren(), 1);

    // Docked at the bottom, 300 high, as a window manager would: the pane's notice brings the inset.
    server.dock(300);
    ASSERT_TRUE(spinUntil([&] { return !rig.heard->insets.isEmpty() && rig.heard->insets.last() == 300.0; }));

    // "hide" toggles it down once.
    rig.call(QStringLiteral("hide"));
    ASSERT_TRUE(spinUntil([&] {
        return rig.heard->lines.contains(QStringLiteral("matchbox-daemon: hidden after 1 toggle(s)"));
    }));
    EXPECT_TRUE(rig.heard->lines.contains(QStringLiteral("matchbox-daemon: hide toggle 1 0x00000000")));
    EXPECT_FALSE(server.shownKeyboard().has_value());
    EXPECT_EQ(rig.heard->insets.last(), 0.0);

    // The daemon the host started goes with the main window.
    rig.window.reset();
    ASSERT_TRUE(spinUntil([&] { return keyboardChildren() == 0; }));
    server.quiet();
}
