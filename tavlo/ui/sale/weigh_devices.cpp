#include "tavlo/ui/sale/weigh_devices.h"

#include "tavlo/devices/cust_display.h"

#include <QPointer>

namespace tavlo {

WeighDevices WeighDevices::current()
{
    ScaleLive* live = &ScaleLive::instance();
    // A weight dialog still open when the program closes clears its live line after the scope
    // has released its devices.
    QPointer<CustDisplay> display = &CustDisplay::instance();
    return {
        live,
        [live] { return live->nowMs(); },
        [](const ScaleDeviceConfig& config) { return ScaleDevice::read(config); },
        [display](const std::optional<LiveWeigh>& line) {
            if (display)
                display->setLive(line);
        },
    };
}

} // namespace tavlo
