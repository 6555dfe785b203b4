#pragma once

#include <QFuture>
#include <QStringList>

#include <functional>

namespace tavlo {

class DeviceSet;

// The serial ports of this computer as the serial layer names them, listed on the shared device
// worker of `devices`: the list reads a folder and a file per port, which a frame of the UI
// thread has no time for. `lister` stands in for the serial layer (tests); it runs on the worker
// too. After the set's stop the future fails with DeviceStoppedError.
QFuture<QStringList> listSerialPorts(DeviceSet& devices, std::function<QStringList()> lister = {});

} // namespace tavlo
