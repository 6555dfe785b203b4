#include "runner/touch_keyboard_backend.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavlo::runner {

namespace {

// matchbox-keyboard names its window "Keyboard" and sets no class: the name is all it shows.
constexpr const char* keyboardName = "Keyboard";
// Its remote control: a client message of this type, data 3 toggles ("show" 1, "hide" 2).
constexpr const char* invokerAtom = "_MB_IM_INVOKER_COMMAND";
constexpr long invokerToggle = 3;

// A window that went away between two requests is no failure of ours: Xlib's default handler
// would end the program.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The touch keyboard is matchbox-keyboard in daemon mode, which keeps its window hidden until it is
// toggled (as the desktop's input method would). When that does not come up, the same program is
// started for its own window (`--xid`), which this backend places across the bottom of the main
// window's screen and shows. A watcher of the keyboard's windows plays the input pane. Without an
// X display (the offscreen platform) there is no keyboard: nothing starts and nothing is visible.
class MatchboxKeyboard : public QObject, public TouchKeyboardBackend {
public:
    explicit MatchboxKeyboard(QWidget* window)
        : _window(window)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        _display = XOpenDisplay(nullptr);
        if (!_display)
            return;
        XSetErrorHandler(ignoreXError);
        _root = DefaultRootWindow(_display);
        _invoker = XInternAtom(_display, invokerAtom, False);
        // New top-level windows, among them the daemon's; the ones already there are looked up once.
        XSelectInput(_display, _root, SubstructureNotifyMask);
        collectKeyboards(_root, 0);
        XFlush(_display);
        _notifier = new QSocketNotifier(ConnectionNumber(_display), QSocketNotifier::Read, this);
        connect(_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
    }

    ~MatchboxKeyboard() override
    {
        _events = nullptr;
        // Keyboards this backend started go with it; a keyboard the user started stays.
        for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
            endProcess(process);
        if (_display) {
            delete _notifier;
            XCloseDisplay(_display);
        }
    }

    Names names() const override
    {
        return { QStringLiteral("matchbox-daemon"), QStringLiteral("matchbox-keyboard --daemon"),
            QStringLiteral("matchbox-window"), QStringLiteral("matchbox-keyboard --xid"),
            QStringLiteral("matchbox-keyboard"), QStringLiteral("matchbox-keyboard") };
    }

    void setEvents(Events* events) override { _events = events; }

    bool hasPane() const override { return _display != nullptr; }

    std::optional<QRect> paneRect() override { return touchKeyboardWindow(); }

    std::optional<QRect> touchKeyboardWindow() override
    {
        if (!_display)
            return std::nullopt;
        const std::optional<QRect> rect = shownRect(daemonWindow());
        drainLater();
        return rect;
    }

    Result toggleTouchKeyboard() override
    {
        if (!_display)
            return failed;
        const Window window = daemonWindow();
        if (window == None) {
            drainLater();
            return failed;
        }
        XClientMessageEvent message {};
        message.type = ClientMessage;
        message.window = window;
        message.message_type = _invoker;
        message.format = 32;
        message.data.l[0] = invokerToggle;
        // No event mask: the message goes to the client that made the window.
        const Status sent
            = XSendEvent(_display, window, False, NoEventMask, reinterpret_cast<XEvent*>(&message));
        XFlush(_display);
        drainLater();
        return sent ? 0 : failed;
    }

    QString touchKeyboardPath() override
    {
        return QStandardPaths::findExecutable(QStringLiteral("matchbox-keyboard"));
    }

    bool programPresent(const QString& path) override
    {
        const QFileInfo info(path);
        return info.exists() && !info.isDir();
    }

    bool startProgram(const QString& path) override
    {
        if (!_display)
            return false;
        if (running(_daemon))
            return true;
        _daemon = start(path, { QStringLiteral("--daemon") });
        return _daemon != nullptr;
    }

    bool fallbackExists() override
    {
        // Until its window is known, the program on its way counts as the keyboard.
        if (_fallbackWindow == None)
            return running(_fallback);
        const bool alive = _display && windowAlive(_fallbackWindow);
        drainLater();
        return alive;
    }

    std::optional<QRect> fallbackWindow() override
    {
        if (!_display || _fallbackWindow == None)
            return std::nullopt;
        const std::optional<QRect> rect = shownRect(_fallbackWindow);
        drainLater();
        return rect;
    }

    bool startFallback() override
    {
        if (!_display)
            return false;
        const QString path = touchKeyboardPath();
        if (path.isEmpty() || !programPresent(path))
            return false;
        // One whose window went (closed from outside) ends before the next one starts.
        if (_fallback)
            _fallback->terminate();
        _fallbackWindow = None;
        _fallbackPlace.reset();
        _fallbackOutput.clear();
        _fallback = start(path, { QStringLiteral("--xid") });
        if (!_fallback)
            return false;
        QProcess* process = _fallback;
        // The window's id comes as one decimal line; the window is placed once it is known.
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            if (process != _fallback)
                return;
            _fallbackOutput += process->readAllStandardOutput();
            const int end = _fallbackOutput.indexOf('\n');
            if (end < 0 || _fallbackWindow != None)
                return;
            bool ok = false;
            const Window window = Window(_fallbackOutput.left(end).trimmed().toULong(&ok));
            if (ok && window != None)
                placeFallback(window);
        });
        return true;
    }

    void closeFallback() override
    {
        // It ends on its own time and takes its window along; a next start is a new program.
        if (_fallback)
            _fallback->terminate();
        _fallback = nullptr;
        _fallbackWindow = None;
        _fallbackPlace.reset();
        if (_display)
            XFlush(_display);
        drainLater();
    }

private:
    static bool running(const QPointer<QProcess>& process)
    {
        return process && process->state() != QProcess::NotRunning;
    }

    QProcess* start(const QString& path, const QStringList& arguments)
    {
        auto* process = new QProcess(this);
        process->setProgram(path);
        process->setArguments(arguments);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardErrorFile(QProcess::nullDevice());
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                process->deleteLater();
        });
        // Started, not waited for: the steps look for its window later.
        process->start();
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return nullptr;
        }
        return process;
    }

    static void endProcess(QProcess* process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(2000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    bool windowAlive(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(_display, window, &attributes) != 0;
    }

    std::optional<QRect> shownRect(Window window)
    {
        if (window == None)
            return std::nullopt;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(_display, window, &attributes) || attributes.map_state != IsViewable)
            return std::nullopt;
        int x = 0;
        int y = 0;
        Window child = None;
        if (!XTranslateCoordinates(_display, window, _root, 0, 0, &x, &y, &child))
            return std::nullopt;
        const QRect rect(x, y, attributes.width, attributes.height);
        if (rect.isEmpty())
            return std::nullopt;
        return rect;
    }

    bool isKeyboard(Window window)
    {
        char* name = nullptr;
        if (!XFetchName(_display, window, &name) || !name)
            return false;
        const bool match = qstrcmp(name, keyboardName) == 0;
        XFree(name);
        return match;
    }

    // The keyboard's window is a child of the root while hidden and of a frame once a window
    // manager has shown it: a shallow walk finds those already there.
    void collectKeyboards(Window window, int depth)
    {
        if (depth > 0 && isKeyboard(window))
            remember(window);
        if (depth >= 3)
            return;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(_display, window, &rootReturn, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i)
            collectKeyboards(children[i], depth + 1);
        if (children)
            XFree(children);
    }

    void remember(Window window)
    {
        if (_keyboards.contains(window))
            return;
        _keyboards.append(window);
        XSelectInput(_display, window, StructureNotifyMask | PropertyChangeMask);
    }

    // The touch keyboard's window: a keyboard window that is not the fall-back's. Known from the
    // server's notices, so no step searches the tree.
    Window daemonWindow() const
    {
        for (const Window window : _keyboards)
            if (window != _fallbackWindow)
                return window;
        return None;
    }

    // Where a keyboard goes: across the bottom of the main window's monitor (the cashier's, not
    // the customer's), as wide as it, in the keyboard's own proportions, at most a third as high.
    std::optional<QRect> placeFor(Window window)
    {
        Window rootReturn = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        if (!XGetGeometry(_display, window, &rootReturn, &x, &y, &width, &height, &border, &depth)
            || width == 0 || height == 0)
            return std::nullopt;
        const QRect screen = mainScreen();
        const int wide = screen.width();
        const int high = std::max(1, std::min(screen.height() / 3, int(qint64(height) * wide / width)));
        return QRect(screen.x(), screen.y() + screen.height() - high, wide, high);
    }

    // The main window's monitor in physical pixels; the whole display without one.
    QRect mainScreen() const
    {
        QRect screen(0, 0, DisplayWidth(_display, DefaultScreen(_display)),
            DisplayHeight(_display, DefaultScreen(_display)));
        if (_window && _window->screen()) {
            const QScreen* on = _window->screen();
            const qreal ratio = on->devicePixelRatio();
            const QRect logical = on->geometry();
            screen = QRect(int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio)),
                int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
        }
        return screen;
    }

    // Moves the keyboard there, telling a window manager that the place is asked for: without the
    // hints it puts a new window where it likes (the top of whichever monitor).
    void place(Window window, const QRect& at)
    {
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = USPosition | USSize | PPosition | PSize;
            hints->x = at.x();
            hints->y = at.y();
            hints->width = at.width();
            hints->height = at.height();
            XSetWMNormalHints(_display, window, hints);
            XFree(hints);
        }
        XMoveResizeWindow(_display, window, at.x(), at.y(), unsigned(at.width()), unsigned(at.height()));
    }

    // A keyboard that came up elsewhere than it was put (a window manager that ignored the hints, a
    // daemon that took the whole display's bottom) is moved back to the main window's monitor once.
    void keepOnMainScreen(Window window)
    {
        const std::optional<QRect> shown = shownRect(window);
        if (!shown)
            return;
        if (window == _fallbackWindow) {
            if (_fallbackPlace && *shown != *_fallbackPlace)
                place(window, *_fallbackPlace);
            _fallbackPlace.reset();
        } else if (!mainScreen().contains(shown->center())) {
            if (const std::optional<QRect> at = placeFor(window))
                place(window, *at);
        }
        XFlush(_display);
    }

    void placeFallback(Window window)
    {
        _fallbackWindow = window;
        remember(window);
        _fallbackPlace = placeFor(window);
        if (_fallbackPlace)
            place(window, *_fallbackPlace);
        XMapRaised(_display, window);
        XFlush(_display);
        drainLater();
    }

    void drainLater()
    {
        if (_display && !_drainQueued && XEventsQueued(_display, QueuedAlready) > 0) {
            _drainQueued = true;
            QTimer::singleShot(0, this, [this] { drain(); });
        }
    }

    void drain()
    {
        _drainQueued = false;
        if (!_display)
            return;
        bool paneChanged = false;
        bool fallbackChanged = false;
        while (XPending(_display) > 0) {
            XEvent event;
            XNextEvent(_display, &event);
            Window window = None;
            switch (event.type) {
            case CreateNotify:
                // A new top-level window: its name tells whether it is a keyboard, now or soon.
                window = event.xcreatewindow.window;
                if (event.xcreatewindow.parent == _root && !_keyboards.contains(window)) {
                    XSelectInput(_display, window, PropertyChangeMask);
                    if (isKeyboard(window))
                        remember(window);
                }
                continue;
            case PropertyNotify:
                window = event.xproperty.window;
                if (event.xproperty.atom == XA_WM_NAME && !_keyboards.contains(window) && isKeyboard(window))
                    remember(window);
                continue;
            case MapNotify:
                window = event.xmap.window;
                break;
            case UnmapNotify:
                window = event.xunmap.window;
                break;
            case ConfigureNotify:
                window = event.xconfigure.window;
                break;
            case DestroyNotify:
                window = event.xdestroywindow.window;
                break;
            default:
                continue;
            }
            if (window == None || !_keyboards.contains(window))
                continue;
            if (event.type == MapNotify)
                keepOnMainScreen(window);
            if (window == _fallbackWindow)
                fallbackChanged = true;
            else
                paneChanged = true;
            if (event.type == DestroyNotify)
                _keyboards.removeAll(window);
        }
        if (paneChanged && _events) {
            const std::optional<QRect> rect = shownRect(daemonWindow());
            if (rect)
                _events->paneShowing(*rect);
            else if (_paneShown)
                _events->paneHiding();
            _paneShown = rect.has_value();
        }
        if (fallbackChanged && _events)
            _events->fallbackPlaced();
        drainLater();
    }

    QPointer<QWidget> _window;
    Display* _display = nullptr;
    Window _root = None;
    Atom _invoker = None;
    QSocketNotifier* _notifier = nullptr;
    Events* _events = nullptr;
    QPointer<QProcess> _daemon;
    QPointer<QProcess> _fallback;
    QByteArray _fallbackOutput;
    QList<Window> _keyboards;
    Window _fallbackWindow = None;
    // Where the fall-back's window was put, until it is seen shown.
    std::optional<QRect> _fallbackPlace;
    bool _paneShown = false;
    bool _drainQueued = false;
};

} // namespace

std::unique_ptr<TouchKeyboardBackend> makeTouchKeyboardBackend(QWidget* window)
{
    return std::make_unique<MatchboxKeyboard>(window);
}

} // namespace tavlo::runner
