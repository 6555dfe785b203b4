/*
 * Receives display messages as JSON text and keeps the style, cart and live line that a customer
 * screen is drawn from. Text from the channel goes through decode to onMessage, which uses the
 * "type" field to pick the one value to replace; _show then hands all three values to the view
 * together. take joins the same path at decode, for callers that hold a text but no channel. The
 * widget passes itself as the handler's owner, and the destructor clears the handler by that same
 * pointer.
 */
#include "tavlo/ui/custdisplay/customer_display_app.h"

#include "tavlo/core/json_depth.h"
#include "tavlo/services/display_json.h"
#include "tavlo/ui/custdisplay/cust_display_look.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace tavlo {

namespace {

// Deeper than any message the application sends; a deeper text is refused before parsing.
constexpr int messageDepth = 16;

} // namespace

nlohmann::ordered_json CustDisplayView::decode(const QString& json)
{
    if (json.isEmpty())
        return {};
    const std::string text = displayjson::utf8(json);
    if (!jsonNestsAtMost(text, messageDepth))
        return {};
    return displayjson::parseObject(json);
}

void CustDisplayView::listen(MessageChannel& channel, OnMessage onMessage, const void* owner)
{
    // Each path through the handler returns the same empty reply, so the sender can't tell from it
    // whether a message was applied.
    channel.setHandler(
        [onMessage = std::move(onMessage)](const QString& method, const QVariant& arguments) {
            if (method != QStringLiteral("message") || arguments.typeId() != QMetaType::QVariantMap)
                return ChannelReply::of();
            // A missing "json" key yields an invalid QVariant, so the string check below covers
            // absent and wrongly typed values alike.
            const QVariant json = arguments.toMap().value(QStringLiteral("json"));
            if (json.typeId() != QMetaType::QString)
                return ChannelReply::of();
            try {
                const nlohmann::ordered_json message = decode(json.toString());
                if (message.is_object())
                    onMessage(message);
            } catch (...) {
                // A message that cannot be applied leaves the screen as it was.
            }
            return ChannelReply::of();
        },
        owner);
    // Sent only after the handler is in place, so a sender that answers "ready" at once already
    // finds someone listening.
    channel.invoke(QStringLiteral("ready"),
        QVariantMap { { QStringLiteral("json"), QStringLiteral("{\"type\":\"ready\"}") } });
}

CustomerDisplayApp::CustomerDisplayApp(std::shared_ptr<MessageChannel> view, QWidget* parent)
    : QWidget(parent)
    , _channel(std::move(view))
{
    setObjectName(QStringLiteral("customerDisplayApp"));
    setWindowTitle(frameTitle());
    const CustDisplayLook& look = CustDisplayLook::light();
    // A plain light theme of its own, whatever the shop application wears.
    QPalette light = palette();
    light.setColor(QPalette::Window, look.page);
    light.setColor(QPalette::WindowText, look.ink);
    light.setColor(QPalette::Base, look.rowEven);
    light.setColor(QPalette::Text, look.ink);
    light.setColor(QPalette::Highlight, look.seed);
    setPalette(light);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _view = new CustomerDisplayView(this);
    column->addWidget(_view);
    // Gives the view the default style and an empty cart before listening starts, so it has inputs
    // even if no message ever comes.
    _show();
    if (_channel) {
        // The pointer turns null when the widget is destroyed, so a handler call that comes later
        // does nothing.
        QPointer<CustomerDisplayApp> self(this);
        CustDisplayView::listen(
            *_channel,
            [self](const nlohmann::ordered_json& message) {
                if (self)
                    self->onMessage(message);
            },
            this);
    }
}

CustomerDisplayApp::~CustomerDisplayApp()
{
    // The channel is shared and may outlive this widget, so the handler must not stay behind on
    // it.
    if (_channel)
        _channel->clearHandler(this);
}

void CustomerDisplayApp::take(const QString& json)
{
    try {
        const nlohmann::ordered_json message = CustDisplayView::decode(json);
        if (message.is_object())
            onMessage(message);
    } catch (...) {
    }
}

void CustomerDisplayApp::onMessage(const nlohmann::ordered_json& message)
{
    const QString type = displayjson::text(message, "type");
    try {
        if (type == QStringLiteral("config")) {
            _style = CustDispStyle::fromJson(message);
        } else if (type == QStringLiteral("cart")) {
            _cart = CartSnapshot::fromJson(message);
        } else if (type == QStringLiteral("clear")) {
            // Only the cart is emptied; the style and the live line stay as they were.
            _cart = CartSnapshot();
        } else if (type == QStringLiteral("live")) {
            // A "live" message with an empty or missing name ends the live line instead of showing
            // a nameless one.
            if (displayjson::text(message, "name").isEmpty())
                _live.reset();
            else
                _live = LiveWeigh::fromJson(message);
        } else {
            return;
        }
    } catch (...) {
        // Read before anything is replaced: a message that fails changes nothing.
        return;
    }
    // The count and the screen are brought up to date before the signal, so a slot that reads them
    // sees the new state.
    ++_applied;
    _show();
    emit messageApplied();
}

void CustomerDisplayApp::_show()
{
    // Every locale other than "en" is shown as Arabic. The layout direction is asked of the style
    // separately.
    const bool english = _style.locale == QStringLiteral("en");
    setLocale(QLocale(english ? QStringLiteral("en") : QStringLiteral("ar")));
    setLayoutDirection(_style.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    _view->setInputs(_style, _cart, _live);
}

} // namespace tavlo
