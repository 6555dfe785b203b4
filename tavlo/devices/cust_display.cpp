/*
 * Keeps the state of the customer display (style, cart, live weighing line) and passes changes on
 * to the display window and the pole display. A change is stored whether or not the window is
 * open, but goes to the runner only while it is; opening the window or a "ready" from the display
 * sends the whole state. Calls to the runner are answered by callbacks, which settle the promises
 * and update the window state. Equal carts, styles and live lines are filtered out before anything
 * is sent. After a sale a flag guards the pole's thank-you until the next real cart or weighing.
 */
#include "tavlo/devices/cust_display.h"

#include "tavlo/core/app_error.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/display_json.h"

#include <QPromise>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace tavlo {

namespace {

// The constructor's default argument reads this, so the channel must be set before a display is
// made; a later change does not reach displays that already hold one.
std::shared_ptr<MessageChannel>& displayChannel()
{
    static std::shared_ptr<MessageChannel> channel;
    return channel;
}

void log(const QString& text)
{
    Diag::log(QStringLiteral("custdisp"), text);
}

QString errorOf(const ChannelReply& reply)
{
    return reply.error.isEmpty() ? QStringLiteral("not implemented") : reply.error;
}

// The value under `key` of a call's argument; null when the argument is not a map.
QVariant argument(const QVariant& arguments, const QString& key)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return {};
    return arguments.toMap().value(key);
}

} // namespace

void CustDisplay::setRunnerChannel(std::shared_ptr<MessageChannel> channel)
{
    displayChannel() = std::move(channel);
}

std::shared_ptr<MessageChannel> CustDisplay::runnerChannel()
{
    return displayChannel();
}

CustDisplay::CustDisplay(std::shared_ptr<MessageChannel> channel)
    : _channel(std::move(channel))
{
    // The handler captures a bare `this`, which is why the destructor and `stop` both clear it,
    // with `this` naming whose handler is meant.
    if (_channel)
        _channel->setHandler([this](const QString& method,
                                 const QVariant& arguments) { return fromNative(method, arguments); },
            this);
}

CustDisplay::~CustDisplay()
{
    if (_channel)
        _channel->clearHandler(this);
}

CustDisplay& CustDisplay::instance()
{
    return DeviceSet::current().custDisplay();
}

bool CustDisplay::wanted(const Settings& settings)
{
    return settings.custDispEnabled() || settings.poleEnabled();
}

void CustDisplay::bind(Settings* settings)
{
    if (settings == _settings.data())
        return;
    // The old link must go first, or changes of the previous settings object would still call
    // `_onSettings`. Binding null leaves the last style in place.
    QObject::disconnect(_settingsLink);
    _settingsLink = {};
    _settings = settings;
    if (settings) {
        _settingsLink = connect(settings, &Settings::changed, this, [this] { _onSettings(); });
        _style = CustDispStyle::fromSettings(*settings);
    }
    PoleDisplay::instance().bind(settings);
}

void CustDisplay::_onSettings()
{
    if (!_settings)
        return;
    CustDispStyle next = CustDispStyle::fromSettings(*_settings);
    const QString text = next.toJsonText();
    // `changed` also comes for settings that have no part in the style; comparing the texts stops
    // those here, so the display gets no needless message.
    if (text == _style.toJsonText())
        return;
    _style = std::move(next);
    _send(text);
    emit changed();
}

void CustDisplay::post(CartSnapshot cart)
{
    // Equal carts give equal texts, so an unchanged cart is seen without building its text; the
    // text is built for an open window only (a shop with the pole alone never needs it), and for
    // `lastCart` when asked.
    if (_cartPosted && cart == _cart)
        return;
    // The screen's reset after the save posts its empty cart (with its currency), which would
    // take the change off the pole a moment after it was shown.
    if (_afterSale && cart.lines.empty())
        return;
    // From here on the cart either has lines or does not follow a sale, so the pole may leave its
    // thank-you.
    _afterSale = false;
    if (_isOpen) {
        // The text is built before `cart` is moved away, and compared before `_cart` is replaced,
        // because `lastCart` may still have to build its text from the old cart.
        QString text = cart.toJsonText();
        if (_cartPosted && text == lastCart())
            return;
        _lastCartJson = std::move(text);
        _cartTextStale = false;
        _cart = std::move(cart);
        _send(_lastCartJson);
    } else {
        _cart = std::move(cart);
        // Only marks the text as outdated; `lastCart` builds it from `_cart` when someone asks.
        _cartTextStale = true;
    }
    _cartPosted = true;
    // The pole gets the cart whether or not the window is open.
    PoleDisplay::instance().onCart(_cart);
    emit changed();
}

const QString& CustDisplay::lastCart() const
{
    if (_cartTextStale) {
        _lastCartJson = _cart.toJsonText();
        _cartTextStale = false;
    }
    return _lastCartJson;
}

void CustDisplay::clear()
{
    post(CartSnapshot());
}

void CustDisplay::setLive(const std::optional<LiveWeigh>& live)
{
    if (!live && !_live)
        return;
    // Compared by text, like the style: a reading that would look the same in the message is not
    // sent again.
    if (live && _live && live->toJsonText() == _live->toJsonText())
        return;
    _live = live;
    if (_live) {
        // A new weighing ends the thank-you period, so when the line ends later the pole goes back
        // to the cart.
        _afterSale = false;
        _send(_live->toJsonText());
        PoleDisplay::instance().onLive(*_live);
    } else {
        _send(LiveWeigh::endJsonText());
        // Back on the cart, except on the thank-you of a sale that just ended.
        if (!_afterSale)
            PoleDisplay::instance().onCart(_cart);
    }
    emit changed();
}

void CustDisplay::saleDone(const QString& totalText, const QString& changeText)
{
    ++_salesDone;
    _afterSale = true;
    PoleDisplay::instance().thankYou(totalText, changeText);
    // The cart is emptied directly and not through `post`, which would drop an empty cart after a
    // sale and leave the old lines stored. Setting `_cartPosted` makes a later equal cart count as
    // already posted.
    _cart = CartSnapshot();
    _cartPosted = true;
    _lastCartJson = _cart.toJsonText();
    _cartTextStale = false;
    _send(_lastCartJson);
    emit changed();
}

QFuture<void> CustDisplay::acquire(Settings* settings)
{
    // The user is counted even if the window is disabled or fails to open, so each `acquire` needs
    // its own `release`.
    ++_users;
    bind(settings);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    if (!settings || !settings->custDispEnabled() || _isOpen) {
        promise->finish();
        return future;
    }
    // The answer comes on a later turn, when the settings object may be gone; the guarded pointer
    // then reads null and the recheck is left out.
    QPointer<Settings> asked(settings);
    _open(settings, [promise, asked](bool open) {
        // The device watcher checks the display again and reports what it finds.
        if (!open && asked)
            HwWatch::instance().recheck(asked.data());
        promise->finish();
    });
    return future;
}

void CustDisplay::release()
{
    if (_users > 0)
        --_users;
    if (_users > 0)
        return;
    // Right after a sale `post` ignores this empty cart, so the pole keeps its thank-you even when
    // the last screen closes.
    clear();
    setLive(std::nullopt);
}

QFuture<bool> CustDisplay::show(Settings* settings)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    _open(settings, [promise](bool open) {
        promise->addResult(open);
        promise->finish();
    });
    return future;
}

void CustDisplay::_open(Settings* settings, std::function<void(bool)> done)
{
    // Bound before the call so that `_style` is current when the answer makes `_sendAll` send it.
    bind(settings);
    _lastError.clear();
    const QString id = _settings ? _settings->custDispScreen() : QString();
    QPointer<CustDisplay> self(this);
    _call(QStringLiteral("open"), QVariantMap { { QStringLiteral("id"), id } },
        [self, id, done = std::move(done)](const ChannelReply& reply) {
            // `done` is called even when the display is gone, since the caller's promise waits for
            // it.
            if (!self) {
                done(false);
                return;
            }
            if (reply.ok()) {
                // A missing reply, or one that is not a boolean, counts as false.
                self->_isOpen = reply.value.typeId() == QMetaType::Bool && reply.value.toBool();
                // `_isOpen` has to be set before `_sendAll`, because `_send` drops messages while
                // it is false.
                if (self->_isOpen) {
                    log(QStringLiteral("open on \"%1\"").arg(id));
                    self->_sendAll();
                } else {
                    self->_lastError = QStringLiteral("no screen");
                    log(QStringLiteral("open failed: no matching screen"));
                }
            } else {
                self->_isOpen = false;
                self->_lastError = errorOf(reply);
                log(QStringLiteral("open failed: ") + self->_lastError);
            }
            emit self->changed();
            done(self->_isOpen);
        });
}

QFuture<void> CustDisplay::hide()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QPointer<CustDisplay> self(this);
    // The reply is not looked at: the window counts as closed whether the call succeeded or
    // failed.
    _call(QStringLiteral("close"), {}, [self, promise](const ChannelReply&) {
        if (self) {
            self->_isOpen = false;
            log(QStringLiteral("closed"));
            emit self->changed();
        }
        promise->finish();
    });
    return future;
}

QFuture<QList<DisplayScreen>> CustDisplay::screens(bool logged)
{
    auto promise = std::make_shared<QPromise<QList<DisplayScreen>>>();
    promise->start();
    QFuture<QList<DisplayScreen>> future = promise->future();
    _call(QStringLiteral("screens"), {}, [promise, logged](const ChannelReply& reply) {
        QList<DisplayScreen> found;
        // Failures of the call, the reply's type or a single entry all end in the catch below, so
        // the promise is still fulfilled, with an empty list. A null reply is no failure and also
        // means no monitors.
        try {
            if (!reply.ok())
                throw AppError(errorOf(reply));
            if (!reply.value.isNull()) {
                if (reply.value.typeId() != QMetaType::QVariantList)
                    throw AppError(QStringLiteral("the reply is not a list"));
                for (const QVariant& entry : reply.value.toList())
                    found.append(DisplayScreen::fromMap(entry));
            }
            QStringList entries;
            // An entry reads like `2/Till 1024x768 primary`.
            for (const DisplayScreen& s : found)
                entries.append(QStringLiteral("%1/%2 %3x%4%5")
                                   .arg(s.id, s.name)
                                   .arg(s.width)
                                   .arg(s.height)
                                   .arg(s.primary ? QStringLiteral(" primary") : QString()));
            if (logged)
                log(QStringLiteral("screens: ") + entries.join(QStringLiteral(", ")));
        } catch (const std::exception& e) {
            found.clear();
            if (logged)
                log(QStringLiteral("screens failed: ") + QString::fromUtf8(e.what()));
        }
        promise->addResult(found);
        promise->finish();
    });
    return future;
}

ChannelReply CustDisplay::fromNative(const QString& method, const QVariant& arguments)
{
    if (method == QStringLiteral("fromDisplay")) {
        const QVariant json = argument(arguments, QStringLiteral("json"));
        // Without a JSON text the message stays an empty object: it has no type, so it is answered
        // with success and does nothing. A text that is no JSON object is refused.
        nlohmann::ordered_json message = nlohmann::ordered_json::object();
        if (json.typeId() == QMetaType::QString && !json.toString().isEmpty()) {
            message = displayjson::parseObject(json.toString());
            if (message.is_null())
                return ChannelReply::failed(QStringLiteral("the display's message is not a JSON object"));
        }
        // A "ready" that comes before the answer to "open" sends nothing, as `_isOpen` is still
        // false; that answer then sends the state itself.
        if (displayjson::text(message, "type") == QStringLiteral("ready")) {
            log(QStringLiteral("display ready"));
            _sendAll();
        }
        return ChannelReply::of();
    }
    if (method == QStringLiteral("state")) {
        const QVariant open = argument(arguments, QStringLiteral("open"));
        // As with the answer to "open", anything but a boolean true counts as closed.
        const bool now = open.typeId() == QMetaType::Bool && open.toBool();
        if (now != _isOpen) {
            _isOpen = now;
            log(now ? QStringLiteral("window shown") : QStringLiteral("window gone"));
            emit changed();
        }
        return ChannelReply::of();
    }
    // Unknown methods are answered with success and otherwise ignored.
    return ChannelReply::of();
}

void CustDisplay::_send(const QString& json)
{
    if (!_isOpen || !_channel)
        return;
    _channel->invoke(QStringLiteral("post"), QVariantMap { { QStringLiteral("json"), json } },
        [](const ChannelReply& reply) {
            if (!reply.ok())
                log(QStringLiteral("post failed: ") + errorOf(reply));
        });
}

void CustDisplay::_sendAll()
{
    // The texts are built from the stored state, so a window opened late gets the present cart,
    // even an empty one, and not the messages it missed.
    _send(_style.toJsonText());
    _send(_cart.toJsonText());
    if (_live)
        _send(_live->toJsonText());
}

void CustDisplay::_call(const QString& method, const QVariant& arguments, MessageChannel::OnReply onReply)
{
    if (_channel) {
        _channel->invoke(method, arguments, std::move(onReply));
        return;
    }
    // No runner serves the channel: the call fails as it would without a handler there, on a
    // later turn like every answer.
    QMetaObject::invokeMethod(
        this,
        [onReply = std::move(onReply)] {
            onReply(ChannelReply::failed(QStringLiteral("no runner on %1").arg(CustDisplay::channelName())));
        },
        Qt::QueuedConnection);
}

void CustDisplay::stop()
{
    _users = 0;
    _live.reset();
    QObject::disconnect(_settingsLink);
    _settingsLink = {};
    _settings = nullptr;
    // Must come before `_isOpen` is cleared, which would hide that a window needs closing. No
    // answer is awaited, and neither `changed` nor the pole is called.
    if (_isOpen && _channel)
        _channel->invoke(QStringLiteral("close"));
    _isOpen = false;
    if (_channel)
        _channel->clearHandler(this);
}

} // namespace tavlo
