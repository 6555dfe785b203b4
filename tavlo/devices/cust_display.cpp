#include "tavlo/devices/cust_display.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/services/settings.h"

namespace tavlo {

CustDisplay& CustDisplay::instance()
{
    return DeviceSet::current().custDisplay();
}

void CustDisplay::bind(Settings* settings)
{
    _settings = settings;
}

void CustDisplay::post(const CartSnapshot& cart)
{
    const QString text = cart.toJsonText();
    if (text == _lastCart)
        return;
    _lastCart = text;
}

bool CustDisplay::wanted(const Settings& settings)
{
    return settings.custDispEnabled() || settings.poleEnabled();
}

QFuture<void> CustDisplay::acquire(Settings* settings)
{
    ++_users;
    bind(settings);
    return QtFuture::makeReadyFuture();
}

void CustDisplay::release()
{
    if (_users == 0)
        return;
    if (--_users == 0)
        _lastCart = CartSnapshot().toJsonText();
}

void CustDisplay::saleDone(const QString&, const QString&)
{
    ++_salesDone;
    _lastCart = CartSnapshot().toJsonText();
}

void CustDisplay::setLive(const std::optional<LiveWeigh>& live)
{
    if (live == _live)
        return;
    _live = live;
}

void CustDisplay::stop()
{
    _users = 0;
    _live.reset();
    _settings = nullptr;
}

} // namespace tavlo
