/*
 * Runs a second top-level window for the customer display and passes messages between it and the
 * application. Calls from the application arrive in handleCall; texts for the display leave
 * through post, and what the display sends comes back as "fromDisplay". Opening picks a monitor,
 * builds the window, starts the content in it and only then shows it. Two paths end a display,
 * close() for the host's own teardown and _gone() for a window destroyed by something else, and
 * both reset the same state and report it as closed.
 */
#include "runner/customer_display_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace tavlo::runner {

namespace {

// The text under `key` of a call's argument; empty when the argument is not a map or the value
// is not a text.
QString textArgument(const QVariant& arguments, const QString& key)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = arguments.toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString monitorName(const QScreen& screen)
{
    // The trim leaves one part clean when the maker or the model is missing, and nothing when both
    // are.
    const QString described = (screen.manufacturer() + u' ' + screen.model()).trimmed();
    if (!described.isEmpty())
        return described;
    // A screen called "HDMI-1" without maker and model becomes "Display 1".
    QString digits;
    for (const QChar c : screen.name())
        if (c >= u'0' && c <= u'9')
            digits += c;
    return QStringLiteral("Display ") + (digits.isEmpty() ? QStringLiteral("?") : digits);
}

} // namespace

CustomerDisplayHost::CustomerDisplayHost(std::shared_ptr<MessageChannel> channel, StartDisplay start)
    : _channel(std::move(channel))
    , _start(std::move(start))
{
    // Registered under `this`, the same key by which the destructor clears it.
    if (_channel)
        _channel->setHandler([this](const QString& method,
                                 const QVariant& arguments) { return handleCall(method, arguments); },
            this);
}

CustomerDisplayHost::~CustomerDisplayHost()
{
    if (_channel)
        _channel->clearHandler(this);
    const bool wasOpen = _current != nullptr;
    // Keeps close() from sending its own notice, so that the application gets just the one below.
    _finalNotice = true;
    close();
    // The application hears it before its content goes with the main window.
    if (wasOpen && _channel)
        _channel->invokeNow(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), false } });
}

QList<MonitorEntry> CustomerDisplayHost::listMonitors()
{
    QList<MonitorEntry> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        MonitorEntry entry;
        entry.id = screen->name();
        entry.name = monitorName(*screen);
        entry.rect = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // The logical size times the ratio, rounded: 1536 x 864 at 1.25 gives 1920 x 1080.
        entry.pixels = QSize(
            int(std::lround(entry.rect.width() * ratio)), int(std::lround(entry.rect.height() * ratio)));
        entry.primary = screen == primary;
        entry.screen = screen;
        monitors.append(entry);
    }
    return monitors;
}

ChannelReply CustomerDisplayHost::handleCall(const QString& method, const QVariant& arguments)
{
    if (method == QStringLiteral("screens")) {
        QVariantList list;
        for (const MonitorEntry& m : listMonitors())
            list.append(QVariantMap { { QStringLiteral("id"), m.id }, { QStringLiteral("name"), m.name },
                { QStringLiteral("width"), m.pixels.width() },
                { QStringLiteral("height"), m.pixels.height() }, { QStringLiteral("primary"), m.primary } });
        return ChannelReply::of(list);
    }
    if (method == QStringLiteral("open"))
        return ChannelReply::of(open(textArgument(arguments, QStringLiteral("id"))));
    if (method == QStringLiteral("close")) {
        close();
        return ChannelReply::of();
    }
    // Answers the same whether or not a display is open, so the caller is not told of a dropped
    // text.
    if (method == QStringLiteral("post")) {
        post(textArgument(arguments, QStringLiteral("json")));
        return ChannelReply::of();
    }
    if (method == QStringLiteral("isOpen"))
        return ChannelReply::of(isOpen());
    return ChannelReply::unknownMethod();
}

bool CustomerDisplayHost::open(const QString& id)
{
    const QList<MonitorEntry> monitors = listMonitors();
    const MonitorEntry* chosen = nullptr;
    if (!id.isEmpty())
        for (const MonitorEntry& m : monitors)
            if (m.id == id)
                chosen = &m;
    // An id that no longer matches, such as that of an unplugged monitor, falls back to a
    // secondary screen. The primary is used only when asked for by its id.
    if (!chosen)
        for (const MonitorEntry& m : monitors)
            if (!m.primary) {
                chosen = &m;
                break;
            }
    if (!chosen)
        return false;
    // Already on that monitor: the window and its content are kept, it is only raised, and no
    // notice is sent.
    if (_popup && _monitor == chosen->id) {
        _show();
        return true;
    }
    // A display on another monitor is replaced, not moved, so the application hears "closed"
    // before it hears "open" again.
    close();
    if (!_start)
        return false;

    // A tool window of its own, not a child of the main window: no frame, no taskbar entry, and
    // neither showing it nor clicking it takes the focus from the main window.
    auto* window = new QMainWindow(
        nullptr, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(QStringLiteral("customerDisplayWindow"));
    window->setWindowTitle(windowTitle());
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->setScreen(chosen->screen);
    window->setGeometry(chosen->rect);
    _popup = window;
    _monitor = chosen->id;
    ++_made;
    // Compares with the raw pointer because `_popup` may already be null when the signal comes.
    // close() clears `_current` first, so its own delete does not reach _gone().
    connect(window, &QObject::destroyed, this, [this, window] {
        if (_current == window)
            _gone();
    });
    _current = window;

    auto ends = MessageChannel::pair(viewChannelName());
    _view = ends.first;
    _viewDisplay = ends.second;
    AppHost host;
    host.window = window;
    host.arguments = QStringList { QStringLiteral("custdisplay") };
    host.viewChannel = _viewDisplay;
    // A start that reports success but leaves no central widget counts as failed. `_current` is
    // still set at the delete, so _gone() runs and drops both channel ends and the monitor.
    if (!_start(host) || !window->centralWidget()) {
        // Gone as a window destroyed from outside: the application hears that it closed.
        delete window;
        return false;
    }
    _view->setHandler(
        [this](const QString& method, const QVariant& arguments) {
            _relayFromDisplay(method, textArgument(arguments, QStringLiteral("json")));
            return ChannelReply::of();
        },
        this);
    window->installEventFilter(this);
    // isOpen() is already true here although nothing is visible yet. The timer is bound to the
    // window, so a close in between cancels the showing.
    _notifyState(true);
    // Shown once its content is in place, after the notice has left.
    QTimer::singleShot(0, window, [this] { _show(); });
    return true;
}

void CustomerDisplayHost::_show()
{
    if (!_popup)
        return;
    _popup->show();
    _popup->raise();
}

void CustomerDisplayHost::close()
{
    // Cleared before the window is deleted, so nothing the content sends during its teardown is
    // relayed.
    if (_view)
        _view->clearHandler(this);
    _view.reset();
    _viewDisplay.reset();
    QMainWindow* window = _current;
    // Forgotten first, so that its destruction is not taken for one from outside.
    _current = nullptr;
    _popup = nullptr;
    _monitor.clear();
    // With no window there was nothing to close, so a repeated close sends no second notice.
    if (!window)
        return;
    window->removeEventFilter(this);
    delete window;
    _notifyState(false);
}

// The steps of close() without the delete: the window is already being destroyed and must not be
// touched here.
void CustomerDisplayHost::_gone()
{
    if (_view)
        _view->clearHandler(this);
    _view.reset();
    _viewDisplay.reset();
    _current = nullptr;
    _popup = nullptr;
    _monitor.clear();
    _notifyState(false);
}

void CustomerDisplayHost::post(const QString& json)
{
    if (_view && !json.isEmpty())
        _view->invoke(QStringLiteral("message"), QVariantMap { { QStringLiteral("json"), json } });
}

bool CustomerDisplayHost::eventFilter(QObject* watched, QEvent* event)
{
    // Ignoring the event and returning true leaves the window intact until the queued close()
    // deletes it; deleting it here would destroy an object still receiving its event.
    if (watched == _current && event->type() == QEvent::Close) {
        // Closed from outside (the desktop, a shortcut): torn down as by "close", after the
        // event has left the window.
        event->ignore();
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CustomerDisplayHost::_notifyState(bool open)
{
    if (_channel && !_finalNotice)
        _channel->invoke(QStringLiteral("state"), QVariantMap { { QStringLiteral("open"), open } });
}

// The display's method name travels inside the map, so the application handles a single method
// whatever the display calls.
void CustomerDisplayHost::_relayFromDisplay(const QString& method, const QString& json)
{
    if (_channel)
        _channel->invoke(QStringLiteral("fromDisplay"),
            QVariantMap { { QStringLiteral("method"), method }, { QStringLiteral("json"), json } });
}

} // namespace tavlo::runner
