#pragma once

#include "tavlo/core/app_error.h"

#include <QByteArray>
#include <QFuture>

namespace tavlo {

class DeviceWorker;
class Settings;

// A drawer that cannot be reached as configured: "no port" or "no printer".
class CashDrawerError : public AppError {
public:
    using AppError::AppError;
};

// The cash drawer, on a serial port of its own or on the receipt printer's drawer connector.
// Tests derive from it to record the pulses.
class CashDrawer {
public:
    // Pulses go out on `worker` (the scope's shared device worker).
    explicit CashDrawer(DeviceWorker& worker);
    virtual ~CashDrawer() = default;

    // ESC p m t1 t2: m 1 (connector pin 5) for pin 1, else 0 (pin 2); 50 ms on, 500 ms off.
    static QByteArray pulse(int pin);

    // The scope's drawer sends the pulse (`send`).
    static QFuture<void> kick(const Settings& settings);

    // Sends the pulse the way "drawerMode" says: "none" does nothing; "serial" writes it to
    // "drawerPort" at "drawerBaud"; any other mode sends it as a RAW job to the receipt printer, or
    // to the default printer when none is chosen. The write runs on the device worker; the future
    // finishes when the port or the spooler has the bytes, or fails with the failed step's error
    // (serial errors pass through unchanged). Logged under "drawer" either way. Reads the
    // settings on the calling (UI) thread and returns at once.
    virtual QFuture<void> send(const Settings& settings);

private:
    DeviceWorker& _worker;
};

} // namespace tavlo
