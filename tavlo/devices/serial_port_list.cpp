/*
 * Runs a port lister, WinSerial::ports unless the caller gives one, on the set's device worker and
 * returns its future.
 */
#include "tavlo/devices/serial_port_list.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"

#include <utility>

namespace tavlo {

QFuture<QStringList> listSerialPorts(DeviceSet& devices, std::function<QStringList()> lister)
{
    if (!lister)
        lister = &WinSerial::ports;
    return devices.worker().run(std::move(lister));
}

} // namespace tavlo
