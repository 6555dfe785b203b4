#include "tavlo/devices/hw_watch.h"

#include "tavlo/devices/device_set.h"

namespace tavlo {

HwWatch& HwWatch::instance()
{
    return DeviceSet::current().watch();
}

QFuture<void> HwWatch::atStart(Settings*)
{
    return QtFuture::makeReadyFuture();
}

void HwWatch::saleOpened(Settings*)
{
    ++_salesOpened;
}

QFuture<void> HwWatch::recheck(Settings*)
{
    return QtFuture::makeReadyFuture();
}

void HwWatch::poleFailed(Settings*, const QString&) { }

void HwWatch::recovered(HwDevice) { }

void HwWatch::stop()
{
    onNotice = nullptr;
}

} // namespace tavlo
