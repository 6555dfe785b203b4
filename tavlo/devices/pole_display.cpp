#include "tavlo/devices/pole_display.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/services/settings.h"

namespace tavlo {

PoleDisplay::PoleDisplay() = default;

PoleDisplay::~PoleDisplay() = default;

PoleDisplay& PoleDisplay::instance()
{
    return DeviceSet::current().pole();
}

void PoleDisplay::bind(Settings* settings)
{
    _settings = settings;
}

bool PoleDisplay::enabled() const
{
    return _settings && _settings->poleEnabled() && !_settings->polePort().trimmed().isEmpty();
}

int PoleDisplay::cols() const
{
    return _settings ? std::clamp(_settings->poleCols(), 8, 40) : 20;
}

void PoleDisplay::onCart(const CartSnapshot&) { }

void PoleDisplay::onLive(const LiveWeigh&) { }

void PoleDisplay::thankYou(const QString&, const QString&) { }

QFuture<void> PoleDisplay::test()
{
    return QtFuture::makeReadyFuture();
}

QFuture<void> PoleDisplay::clearNow()
{
    return QtFuture::makeReadyFuture();
}

QFuture<bool> PoleDisplay::connect()
{
    return QtFuture::makeReadyFuture(false);
}

QFuture<void> PoleDisplay::disconnect()
{
    return QtFuture::makeReadyFuture();
}

QFuture<void> PoleDisplay::flushed()
{
    return QtFuture::makeReadyFuture();
}

void PoleDisplay::stop()
{
    if (_worker) {
        _worker->stop();
        _worker.reset();
    }
    _settings = nullptr;
}

} // namespace tavlo
