/*
 * Connects the weighing of an item to the process-wide scale and customer display, wrapping each
 * service call in a function that can be replaced.
 */
#include "tavlo/ui/invoice/weigh_devices.h"

#include "tavlo/devices/cust_display.h"

namespace tavlo {

WeighDevices WeighDevices::current()
{
    ScaleLive* live = &ScaleLive::instance();
    CustDisplay* display = &CustDisplay::instance();
    return {
        live,
        [live] { return live->nowMs(); },
        [](const ScaleDeviceConfig& config) { return ScaleDevice::read(config); },
        [display](const std::optional<LiveWeigh>& line) { display->setLive(line); },
    };
}

} // namespace tavlo
