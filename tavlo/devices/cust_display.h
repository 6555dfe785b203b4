#pragma once

#include "tavlo/devices/cust_disp_style.h"
#include "tavlo/devices/display_screen.h"
#include "tavlo/devices/live_weigh.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/services/cart_snapshot.h"
#include "tavlo/services/settings.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

// The one entry through which the sale screens reach both displays: the customer display window,
// which the runner opens on a second monitor, and the pole display. It keeps the display's
// configuration in step with the settings and sends it the cart and the live weighing line as
// JSON texts over the runner's channel "com.olvane.tavlo/custdisp". While the window is closed
// nothing is sent or queued: `style`, `cart` and `live` are sent whole at the next opening, and
// again when the display says "ready". Every call runs on the UI thread and returns at once; the
// runner's answers come on later turns. `changed` tells the readers of the state. Tests derive
// from it to record the calls.
class CustDisplay : public QObject {
    Q_OBJECT
public:
    static QString channelName() { return QStringLiteral("com.olvane.tavlo/custdisp"); }

    // The application's end of the runner's channel, set by the module's entry; null when no
    // runner serves one (tools, tests).
    static void setRunnerChannel(std::shared_ptr<MessageChannel> channel);
    static std::shared_ptr<MessageChannel> runnerChannel();

    // Listens to the runner's calls on `channel`; without one every call to the runner fails.
    explicit CustDisplay(std::shared_ptr<MessageChannel> channel = runnerChannel());
    ~CustDisplay() override;

    // The scope's display service.
    static CustDisplay& instance();
    // The customer display or the pole display is enabled.
    static bool wanted(const Settings& settings);

    // Follows that settings object (and binds the pole display to it); a second call with the
    // same object does nothing. Sends nothing.
    virtual void bind(Settings* settings);
    Settings* bound() const { return _settings; }

    // Hands the cart to both displays; a cart whose text equals the last one posted does nothing
    // at all. Taken by value: a caller that moves its cart in is spared a copy of every line.
    virtual void post(CartSnapshot cart);
    // Posts the empty cart.
    void clear();
    // Shows the live weighing line, or ends it with none; a line equal to the current one, or
    // none twice, does nothing.
    virtual void setLive(const std::optional<LiveWeigh>& live);
    // After a saved sale: the pole thanks with the total and change, the cart becomes empty.
    virtual void saleDone(const QString& totalText, const QString& changeText);

    // One more sale screen uses the displays; opens the window when the customer display is
    // enabled and not open, and asks the device watcher to check again when it cannot.
    virtual QFuture<void> acquire(Settings* settings);
    // One user less (never below 0); at 0 the cart and the live line are emptied. The window
    // stays open.
    virtual void release();
    int users() const { return _users; }

    // Opens the display window on the monitor of "custDispScreen": whether it is open.
    QFuture<bool> show(Settings* settings);
    // Closes the display window; a failed call still counts it as closed.
    QFuture<void> hide();
    // The runner's monitors; empty when the call or its reply fails. `logged`: the answer is
    // logged (the device check's quick look is not).
    QFuture<QList<DisplayScreen>> screens(bool logged = true);

    bool isOpen() const { return _isOpen; }
    // Empty, "no screen", or the failed call's error.
    const QString& lastError() const { return _lastError; }
    const CustDispStyle& style() const { return _style; }
    const CartSnapshot& cart() const { return _cart; }
    const std::optional<LiveWeigh>& live() const { return _live; }
    // The JSON text of the last cart posted; empty before the first.
    const QString& lastCart() const;
    int salesDone() const { return _salesDone; }

    // The runner's calls: "fromDisplay" and "state". Public for the tests that play the runner.
    ChannelReply fromNative(const QString& method, const QVariant& arguments);

    // At exit: every user is gone, the settings are let go, an open window is closed and the
    // runner's calls are no longer heard.
    virtual void stop();

signals:
    // The window state, the style, the cart or the live line changed.
    void changed();

private:
    // Passes one message to the runner while the window is open.
    void _send(const QString& json);
    // The style, the cart and, when set, the live line.
    void _sendAll();
    void _onSettings();
    void _open(Settings* settings, std::function<void(bool)> done);
    void _call(const QString& method, const QVariant& arguments, MessageChannel::OnReply onReply);

    std::shared_ptr<MessageChannel> _channel;
    QPointer<Settings> _settings;
    QMetaObject::Connection _settingsLink;
    CustDispStyle _style;
    CartSnapshot _cart;
    std::optional<LiveWeigh> _live;
    // Built when needed: while the window is closed only `lastCart` reads it.
    mutable QString _lastCartJson;
    mutable bool _cartTextStale = false;
    // A cart was posted (or a sale ended): an equal one is not posted again.
    bool _cartPosted = false;
    // Since the last sale ended, no cart with lines and no live line came: the pole keeps its
    // thank-you, whatever empty cart the screens post as they reset.
    bool _afterSale = false;
    QString _lastError;
    bool _isOpen = false;
    int _users = 0;
    int _salesDone = 0;
};

} // namespace tavlo
