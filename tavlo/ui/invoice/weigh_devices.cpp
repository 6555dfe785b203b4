#include "tavlo/ui/invoice/weigh_devices.h"

#include <chrono>

namespace tavlo {

namespace {

const WeighDevices* weighDevicesOverride = nullptr;

const WeighDevices& programWeighDevices()
{
    static const WeighDevices devices {
        &ScaleLive::instance(),
        [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        },
        [](const ScaleDeviceConfig& config) { return ScaleDevice::read(config); },
        [](const std::optional<LiveWeigh>& live) { CustDisplayLive::instance().setLive(live); },
    };
    return devices;
}

} // namespace

const WeighDevices& WeighDevices::current()
{
    return weighDevicesOverride ? *weighDevicesOverride : programWeighDevices();
}

void WeighDevices::setCurrent(const WeighDevices* devices)
{
    weighDevicesOverride = devices;
}

} // namespace tavlo
