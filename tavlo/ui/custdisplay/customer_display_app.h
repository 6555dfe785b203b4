#pragma once

#include "tavlo/devices/cust_disp_style.h"
#include "tavlo/devices/live_weigh.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/services/cart_snapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

class CustomerDisplayView;

// The display app's end of "com.olvane.tavlo/custdisp.view".
struct CustDisplayView {
    static QString channelName() { return QStringLiteral("com.olvane.tavlo/custdisp.view"); }
    using OnMessage = std::function<void(const nlohmann::ordered_json& message)>;

    // Answers every call on `channel` with an empty reply; the "json" text of a "message" call
    // that reads as a JSON object goes to `onMessage`. Anything else, and a failure inside
    // `onMessage`, is dropped. Then calls "ready" on the channel; its failure is ignored.
    // `owner` marks the handler for the channel's `clearHandler`.
    static void listen(MessageChannel& channel, OnMessage onMessage, const void* owner);
    // The object of one message text; null for an empty text, one that is not JSON, nests too
    // deep, or is not an object.
    static nlohmann::ordered_json decode(const QString& json);
};

// The root of the customer display engine: the last style, cart and live line received, and the
// screen showing them. It has no database, settings or log of its own: everything arrives in
// the messages. Its language follows the style's, and it wears the display's own light theme.
class CustomerDisplayApp : public QWidget {
    Q_OBJECT
public:
    static QString frameTitle() { return QStringLiteral("Tavlo customer display"); }

    // Listens on `view` when given (the runner's display window); without it the app only shows
    // what `take` and `onMessage` hand it.
    explicit CustomerDisplayApp(std::shared_ptr<MessageChannel> view = {}, QWidget* parent = nullptr);
    ~CustomerDisplayApp() override;

    // One message: "config", "cart", "clear" and "live" change the state and the screen
    // rebuilds; any other type, and a message that fails while it is applied, change nothing.
    void onMessage(const nlohmann::ordered_json& message);
    // One message text, as the channel delivers it.
    void take(const QString& json);

    const CustDispStyle& style() const { return _style; }
    const CartSnapshot& cart() const { return _cart; }
    const std::optional<LiveWeigh>& live() const { return _live; }
    // Messages applied so far.
    int applied() const { return _applied; }
    CustomerDisplayView* view() const { return _view; }

signals:
    // A message changed the state.
    void messageApplied();

private:
    void _show();

    std::shared_ptr<MessageChannel> _channel;
    CustDispStyle _style;
    CartSnapshot _cart;
    std::optional<LiveWeigh> _live;
    int _applied = 0;
    CustomerDisplayView* _view;
};

} // namespace tavlo
