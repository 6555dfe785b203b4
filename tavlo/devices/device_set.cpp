/*
 * Owns one set of devices together with the worker thread they share, and finds the set in use.
 * Each set registers itself in a list when it is made, and `current` returns the newest one still
 * alive, or makes a fallback set when there is none. The list is guarded by a mutex that is not
 * held while devices are stopped. Devices can be replaced one at a time, and `stop` shuts a set
 * down once, with the worker last.
 */
#include "tavlo/devices/device_set.h"

#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/touch_keyboard.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tavlo {

namespace {

std::mutex deviceSetsMutex;

// `current` uses this list before it makes its fallback set, so the list is constructed first and
// outlives that set, whose destructor still needs it.
std::vector<DeviceSet*>& deviceSetsAlive()
{
    static std::vector<DeviceSet*> sets;
    return sets;
}

template <typename T> void deviceSetReplace(std::unique_ptr<T>& slot, std::unique_ptr<T> next)
{
    // The old device is stopped while it is still whole, before the assignment destroys it.
    if (slot)
        slot->stop();
    slot = std::move(next);
}

} // namespace

// The scale reader and the drawer take a reference to the worker, so `_worker` must be declared
// before them in the class.
DeviceSet::DeviceSet()
    : _worker(std::make_unique<DeviceWorker>(QStringLiteral("devices")))
    , _scaleReader(std::make_unique<SerialScaleReader>(*_worker))
    , _scaleLive(std::make_unique<ScaleLive>())
    , _pole(std::make_unique<PoleDisplay>())
    , _custDisplay(std::make_unique<CustDisplay>())
    , _keyboard(std::make_unique<TouchKeyboard>())
    , _watch(std::make_unique<HwWatch>())
    , _drawer(std::make_unique<CashDrawer>(*_worker))
    , _stopBound(DeviceWorker::defaultStopBound)
{
    // Registered last, so `current` cannot hand out a set whose devices are not all made yet.
    std::lock_guard lock(deviceSetsMutex);
    deviceSetsAlive().push_back(this);
}

DeviceSet::~DeviceSet()
{
    {
        // The set leaves the list before it stops, so `current` no longer returns it. The inner
        // block frees the mutex first: it is not recursive, and a call to `current` during `stop`
        // would otherwise lock up.
        std::lock_guard lock(deviceSetsMutex);
        auto& sets = deviceSetsAlive();
        sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
    }
    stop();
}

DeviceSet& DeviceSet::current()
{
    {
        std::lock_guard lock(deviceSetsMutex);
        if (!deviceSetsAlive().empty())
            return *deviceSetsAlive().back();
    }
    // Made outside the lock: its constructor registers it. It is stopped when the process ends.
    static DeviceSet loose;
    // Looked up again because another thread may have registered a newer set while the lock was
    // free.
    std::lock_guard lock(deviceSetsMutex);
    return deviceSetsAlive().empty() ? loose : *deviceSetsAlive().back();
}

void DeviceSet::stop()
{
    // The destructor calls this too, so a set already stopped by hand is not stopped twice.
    if (_stopped)
        return;
    _stopped = true;
    _keyboard->stop();
    _custDisplay->stop();
    _pole->stop();
    _scaleLive->stop();
    _scaleReader->stop();
    _watch->stop();
    // The worker goes after the devices that hand it jobs, and the wait for it is limited by
    // `_stopBound`.
    _worker->stop(_stopBound);
}

void DeviceSet::setScaleReader(std::unique_ptr<ScaleReader> reader)
{
    deviceSetReplace(_scaleReader, std::move(reader));
}

void DeviceSet::setScaleLive(std::unique_ptr<ScaleLive> live)
{
    deviceSetReplace(_scaleLive, std::move(live));
}

void DeviceSet::setPole(std::unique_ptr<PoleDisplay> pole)
{
    deviceSetReplace(_pole, std::move(pole));
}

void DeviceSet::setCustDisplay(std::unique_ptr<CustDisplay> display)
{
    deviceSetReplace(_custDisplay, std::move(display));
}

void DeviceSet::setKeyboard(std::unique_ptr<TouchKeyboard> keyboard)
{
    deviceSetReplace(_keyboard, std::move(keyboard));
}

void DeviceSet::setWatch(std::unique_ptr<HwWatch> watch)
{
    deviceSetReplace(_watch, std::move(watch));
}

void DeviceSet::setDrawer(std::unique_ptr<CashDrawer> drawer)
{
    // A drawer has no `stop`. Pulses already queued hold copies of their values and do not refer
    // to the drawer, so it can be replaced while they wait.
    _drawer = std::move(drawer);
}

} // namespace tavlo
