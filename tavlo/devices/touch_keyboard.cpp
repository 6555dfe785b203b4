/*
 * Decides when the touch keyboard comes up or goes away, from pointer presses, releases and focus
 * changes. bind hooks an event filter and the application's focus signal; _onPointer remembers the
 * last press in _down, and both a focus change and a release lead to decideNow, which weighs that
 * press against the focused field and calls _show or _hide. Those send their request through
 * _invoke without waiting for the reply. In the other direction the channel's handler brings
 * insets and log lines to _onNative. stop undoes the hooks and lets go of the channel and the
 * settings.
 */
#include "tavlo/devices/touch_keyboard.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/variant_number.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/keyboard_channel.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPointerEvent>
#include <QPromise>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace tavlo {

namespace {

const QString logTag = QStringLiteral("keyboard");

// The slot shares ownership of the channel; a TouchKeyboard copies only the raw pointer, once, in
// its constructor. Setting another runner channel later does not reach a keyboard that already
// exists.
std::shared_ptr<KeyboardChannel>& keyboardChannel()
{
    static std::shared_ptr<KeyboardChannel> channel;
    return channel;
}

// Logs the failure of a call nobody waits for; the reply itself means nothing.
void logFailure(QFuture<QVariantMap> reply, const QString& method)
{
    // The synchronous continuation needs no event loop: it runs where the reply finishes, or right
    // here if it already has. It takes the future rather than the value so that it also runs on
    // failure, where waitForFinished rethrows.
    reply.then(QtFuture::Launch::Sync, [method](QFuture<QVariantMap> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            Diag::log(logTag, method + QStringLiteral(" failed: ") + errorMessage(std::current_exception()));
        }
    });
}

} // namespace

void TouchKeyboard::FocusNodes::insert(QObject* node)
{
    if (!node || _nodes.contains(node))
        return;
    // The destroyed hook drops the node, so a later object at the same address is not taken for
    // it. The check above keeps it to one hook per node.
    _nodes.insert(node, QObject::connect(node, &QObject::destroyed, [this, node] { _nodes.remove(node); }));
}

void TouchKeyboard::FocusNodes::remove(QObject* node)
{
    const auto it = _nodes.find(node);
    if (it == _nodes.end())
        return;
    // Without this the hook would outlive the entry, and inserting the node again would add a
    // second one.
    QObject::disconnect(it.value());
    _nodes.erase(it);
}

TouchKeyboard::FocusNodes::~FocusNodes()
{
    // The destroyed hooks point at this set.
    for (auto it = _nodes.cbegin(); it != _nodes.cend(); ++it)
        QObject::disconnect(it.value());
}

TouchKeyboard::TouchKeyboard()
    : _channel(keyboardChannel().get())
    , _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void TouchKeyboard::setRunnerChannel(std::shared_ptr<KeyboardChannel> channel)
{
    keyboardChannel() = std::move(channel);
}

std::shared_ptr<KeyboardChannel> TouchKeyboard::runnerChannel()
{
    return keyboardChannel();
}

// The host may be gone by now: `stop` let go of it.
TouchKeyboard::~TouchKeyboard() = default;

TouchKeyboard& TouchKeyboard::instance()
{
    return DeviceSet::current().keyboard();
}

void TouchKeyboard::bind(Settings* settings)
{
    // A repeated bind only swaps the settings; the hooks are installed once, until stop clears
    // _bound.
    _settings = settings;
    if (_bound)
        return;
    _bound = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        _focusHook = connect(gui, &QGuiApplication::focusObjectChanged, this, [this] { _onFocus(); });
    // setChannel installs the handler only once _bound is set, so a channel given before bind gets
    // its handler here.
    if (_channel)
        setChannel(_channel);
}

QString TouchKeyboard::mode() const
{
    return _settings ? _settings->touchKeyboard() : QStringLiteral("touch");
}

void TouchKeyboard::setChannel(KeyboardChannel* channel)
{
    // The old channel's handler captures this object, so it is cleared before the pointer is
    // replaced.
    if (_channel && _channel != channel)
        _channel->setHandler({});
    _channel = channel;
    if (_channel && _bound)
        _channel->setHandler(
            [this](const QString& method, const QVariant& arguments) { _onNative(method, arguments); });
}

void TouchKeyboard::setScreens(KeyboardScreens* screens)
{
    _screens = screens;
}

std::optional<KeyboardField> TouchKeyboard::fieldOf(QObject* focus) const
{
    if (!focus || !_screens)
        return std::nullopt;
    return _screens->fieldOf(focus);
}

qint64 TouchKeyboard::now() const
{
    return _clock();
}

void TouchKeyboard::log(const QString& text) const
{
    Diag::log(logTag, text);
}

bool TouchKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the program passes here: the type test comes first and costs nothing else.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        // A window sees the event before the widget under the pointer gets its own copy.
        if (watched->isWindowType())
            _onPointer(static_cast<const QPointerEvent*>(event), static_cast<QWindow*>(watched));
        break;
    default:
        break;
    }
    // The filter only watches: each event goes on to its receiver.
    return false;
}

void TouchKeyboard::_onPointer(const QPointerEvent* event, QWindow* window)
{
    bool down = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        down = true;
        [[fallthrough]];
    case QEvent::MouseButtonRelease:
        // The mouse copy of a touch or a pen: the original was seen already.
        if (static_cast<const QMouseEvent*>(event)->source() != Qt::MouseEventNotSynthesized)
            return;
        break;
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        down = true;
        break;
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
        break;
    default:
        return;
    }
    if (event->pointCount() == 0)
        return;
    const QEventPoint& point = event->points().first();
    if (down) {
        // The pointer kind, both positions, the window and the time are copied, because the
        // decision falls after this event is gone.
        _down = Down { pointerKindOf(event->pointingDevice()), point.globalPosition(), point.position(),
            QPointer<QWindow>(window), now() };
        return;
    }
    if (!_down)
        return;
    // A release closer to its press than dragDistance is a tap; a longer way is a drag, which may
    // still open the keyboard but does not hide it as a tap outside the field.
    const bool tap
        = QLineF(point.globalPosition(), _down->global).length() < TouchKeyboardPolicy::dragDistance;
    // After the tap has been handled and the focus it gave has been applied. A tap that ran the
    // keyboard test is the test's: its decision would take down what the test just brought up.
    QTimer::singleShot(0, this, [this, tap, ticket = _tapTicket] {
        if (ticket == _tapTicket)
            _decide(tap);
    });
}

void TouchKeyboard::_onFocus()
{
    // No value marks a focus change, as opposed to true for a tap and false for a drag.
    _decide(std::nullopt);
}

void TouchKeyboard::_decide(std::optional<bool> afterTap)
{
    decideNow(afterTap);
    emit decided(afterTap.has_value());
}

// Run for a focus change (no value) and after a release. With mode off or no usable field it hides
// what is shown and stops there. Otherwise the policy judges the stored press against the field. A
// press that moves the focus can thus show the keyboard at once, and the release decides again
// with the focus settled.
void TouchKeyboard::decideNow(std::optional<bool> afterTap)
{
    const QString mode = this->mode();
    if (mode == QLatin1String("off")) {
        if (_shown)
            _hide(QStringLiteral("off"));
        return;
    }
    QObject* focus = QGuiApplication::focusObject();
    const std::optional<KeyboardField> field = focus ? fieldOf(focus) : std::nullopt;
    // A focus object in _keypad counts as no field, so the keyboard stays away from it.
    if (!focus || !field || _keypad.contains(focus)) {
        if (_shown)
            _hide(QStringLiteral("left the field"));
        _current = nullptr;
        return;
    }
    // The down in the field's window: the same window's own coordinates, another one's mapped.
    QPointF at;
    if (_down)
        at = (!field->window || _down->window == field->window) ? _down->local
                                                                : field->window->mapFromGlobal(_down->global);
    // Only the difference of the times counts: UTC spares the time zone's rules.
    const bool opens = _down
        && TouchKeyboardPolicy::opens(at, field->rect, _down->kind, mode,
            QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC),
            QDateTime::fromMSecsSinceEpoch(_down->atMs, Qt::UTC));
    // A focus change leaves _down in place, since the release belonging to that press still needs
    // it.
    if (!afterTap) {
        if (opens) {
            _current = focus;
            _show(_down->kind);
        } else if (focus != _current) {
            // Focus arrived without a press that opens the keyboard, for example from code or the
            // Tab key. Focus reported again for _current does not come here, so the keyboard stays
            // up for that field.
            if (_shown)
                _hide(QStringLiteral("focus moved without a tap"));
            _current = nullptr;
        }
        return;
    }
    if (opens) {
        _current = focus;
        _show(_down->kind);
    } else if (*afterTap && _shown && !TouchKeyboardPolicy::nearField(at, field->rect)) {
        _hide(QStringLiteral("tapped outside the field"));
    }
    // The press is used up; a later focus change cannot open the keyboard with it.
    _down.reset();
}

void TouchKeyboard::_show(PointerKind kind)
{
    // Only the change from hidden to shown is logged, but the request below goes out each time: a
    // press and its release can both send "show".
    if (!_shown)
        log(QStringLiteral("show (") + pointerKindName(kind) + QStringLiteral(", mode ") + mode()
            + QLatin1Char(')'));
    _shown = true;
    if (_channel)
        logFailure(_invoke(QStringLiteral("show")), QStringLiteral("show"));
}

void TouchKeyboard::_hide(const QString& reason)
{
    _shown = false;
    // Mode off keeps _current; the other reasons forget the field.
    if (reason != QLatin1String("off"))
        _current = nullptr;
    log(QStringLiteral("hide (") + reason + QLatin1Char(')'));
    if (_channel)
        logFailure(_invoke(QStringLiteral("hide")), QStringLiteral("hide"));
}

// A missing channel and an exception thrown by the call itself both become a failed future, so
// callers handle errors in one place, the continuation.
QFuture<QVariantMap> TouchKeyboard::_invoke(const QString& method)
{
    if (!_channel) {
        return QtFuture::makeExceptionalFuture<QVariantMap>(
            std::make_exception_ptr(AppError(QStringLiteral("No implementation found for method ") + method
                + QStringLiteral(" on channel ") + KeyboardChannel::name)));
    }
    try {
        return _channel->call(method);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QVariantMap>(std::current_exception());
    }
}

QFuture<QVariantMap> TouchKeyboard::state()
{
    // The returned future does not fail because of the call: an error becomes a map with the key
    // "error", and a reply that finished without a result becomes an empty map.
    return _invoke(QStringLiteral("state")).then(QtFuture::Launch::Sync, [](QFuture<QVariantMap> reply) {
        try {
            reply.waitForFinished();
            return reply.resultCount() > 0 ? reply.result() : QVariantMap();
        } catch (...) {
            return QVariantMap { { QStringLiteral("error"), errorMessage(std::current_exception()) } };
        }
    });
}

QFuture<void> TouchKeyboard::showNow()
{
    _shown = true;
    // With no current field, the next focus change to a field counts as a move and hides the
    // keyboard, unless a press opens it there.
    _current = nullptr;
    _down.reset();
    // Voids a release decision already queued: one that captured ticket 4 finds 5 and does
    // nothing.
    ++_tapTicket;
    log(QStringLiteral("show (test button)"));
    if (!_channel)
        return QtFuture::makeReadyFuture();
    return _invoke(QStringLiteral("show")).then(QtFuture::Launch::Sync, [](QFuture<QVariantMap> reply) {
        try {
            reply.waitForFinished();
        } catch (...) {
            Diag::log(logTag, QStringLiteral("show failed: ") + errorMessage(std::current_exception()));
        }
    });
}

void TouchKeyboard::_onNative(const QString& method, const QVariant& arguments)
{
    // Arguments that are not a map count as an empty one: "inset" then means 0, and "log" writes
    // "null".
    const QVariantMap args = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
    if (method == QLatin1String("inset")) {
        const auto bottom = args.constFind(QStringLiteral("bottom"));
        if (bottom == args.cend()) {
            _rawInset = 0;
        } else if (isNumberVariant(*bottom)) {
            _rawInset = bottom->toDouble();
        } else {
            // Thrown before _rawInset is touched, so the last inset stays in force.
            throw AppError(QStringLiteral("inset: \"bottom\" is not a number"));
        }
        _applyInset();
    } else if (method == QLatin1String("log")) {
        const auto text = args.constFind(QStringLiteral("text"));
        log(text == args.cend() || text->isNull() ? QStringLiteral("null") : text->toString());
    }
}

void TouchKeyboard::_applyInset()
{
    const qreal ratio = _screens ? _screens->pixelRatio() : 1.0;
    // The channel's inset is divided by the pixel ratio: 600 at a ratio of 1.5 gives 400. A ratio
    // of zero or less leaves it unscaled.
    const qreal logical = ratio > 0 ? _rawInset / ratio : _rawInset;
    // Compared with the last reported inset, so small steps add up: after 400, 400.4 is passed
    // over but 400.8 is reported.
    if (std::abs(logical - _inset) < 0.5)
        return;
    _inset = logical;
    emit insetChanged(_inset);
    // Comes after the signal, so directly connected slots have already taken in the new inset when
    // the focus is revealed.
    if (_inset > 0 && _screens)
        _screens->revealFocus();
}

void TouchKeyboard::stop()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(_focusHook);
    _bound = false;
    _down.reset();
    // The program goes: the keyboard goes with it, without a decision to log.
    if (_shown && _channel)
        logFailure(_invoke(QStringLiteral("hide")), QStringLiteral("hide"));
    // The hide request above needs the channel, so it is released only now, with its handler
    // cleared first. After stop, bind may run again, but a channel has to be set anew.
    if (_channel)
        _channel->setHandler({});
    _channel = nullptr;
    _shown = false;
    _current = nullptr;
    _settings = nullptr;
    // Listeners are told of 0 so that they give back the space kept for the keyboard.
    if (_inset != 0) {
        _inset = 0;
        _rawInset = 0;
        emit insetChanged(0);
    }
}

} // namespace tavlo
