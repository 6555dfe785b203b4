#pragma once

#include "tavlo/services/cart_snapshot.h"
#include "tavlo/devices/live_weigh.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

class Settings;

// The one entry through which the sale screens reach both displays: the customer display window
// and, through it, the pole display. Every call runs on the UI thread and returns at once; the
// displays themselves are written on device workers. Until the display lands, it keeps what it
// was given and shows nothing. Tests derive from it to record the calls.
class CustDisplay {
public:
    virtual ~CustDisplay() = default;

    // The scope's display service.
    static CustDisplay& instance();
    // The customer display or the pole display is enabled.
    static bool wanted(const Settings& settings);
    // Follows that settings object; a second call with the same object does nothing.
    virtual void bind(Settings* settings);
    Settings* bound() const { return _settings; }
    // Hands the cart to the display; a cart equal to the last one posted is dropped.
    virtual void post(const CartSnapshot& cart);
    // One more sale screen uses the display, which follows the given settings.
    virtual QFuture<void> acquire(Settings* settings);
    // One user less (never below 0); at 0 the cart is emptied.
    virtual void release();
    int users() const { return _users; }
    // After a saved sale: the cart becomes empty and the pole thanks with the total and change.
    virtual void saleDone(const QString& totalText, const QString& changeText);
    int salesDone() const { return _salesDone; }
    const QString& lastCart() const { return _lastCart; }
    // Shows the live weighing line, or ends it with none; a line equal to the last one sends nothing.
    virtual void setLive(const std::optional<LiveWeigh>& live);
    const std::optional<LiveWeigh>& live() const { return _live; }
    // At exit: every user is gone and the window closes.
    virtual void stop();

private:
    Settings* _settings = nullptr;
    QString _lastCart;
    std::optional<LiveWeigh> _live;
    int _users = 0;
    int _salesDone = 0;
};

} // namespace tavlo
