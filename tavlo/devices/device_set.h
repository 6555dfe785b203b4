#pragma once

#include <chrono>
#include <memory>

namespace tavlo {

class CashDrawer;
class CustDisplay;
class DeviceWorker;
class HwWatch;
class PoleDisplay;
class ScaleLive;
class ScaleReader;
class TouchKeyboard;

// The device services of one application scope, with the shared device worker that runs their
// one-shot reads, writes and checks. The scope makes one at its start and stops it at its end;
// `X::instance()` of each service is the current set's object. Sets nest: the newest living set
// is current, so a test's scope gets a fresh set of its own. Without any scope (a tool, a service
// test), a set of the process is made on first use.
//
// Used on the UI thread. Tests put their fakes in with the `set...` calls before the service is
// used; a replaced service is stopped first.
class DeviceSet {
public:
    DeviceSet();
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    // Stops what is still running; the set is no longer current.
    ~DeviceSet();

    static DeviceSet& current();

    DeviceWorker& worker() const { return *_worker; }
    ScaleReader& scaleReader() const { return *_scaleReader; }
    ScaleLive& scaleLive() const { return *_scaleLive; }
    PoleDisplay& pole() const { return *_pole; }
    CustDisplay& custDisplay() const { return *_custDisplay; }
    TouchKeyboard& keyboard() const { return *_keyboard; }
    HwWatch& watch() const { return *_watch; }
    CashDrawer& drawer() const { return *_drawer; }

    void setScaleReader(std::unique_ptr<ScaleReader> reader);
    void setScaleLive(std::unique_ptr<ScaleLive> live);
    void setPole(std::unique_ptr<PoleDisplay> pole);
    void setCustDisplay(std::unique_ptr<CustDisplay> display);
    void setKeyboard(std::unique_ptr<TouchKeyboard> keyboard);
    void setWatch(std::unique_ptr<HwWatch> watch);
    void setDrawer(std::unique_ptr<CashDrawer> drawer);

    // In a fixed order: keyboard, customer display, pole display, scale (live, then one-shot),
    // then the watcher and the shared worker, waiting at most `bound` for a job under way. A
    // second call does nothing.
    void stop();
    bool stopped() const { return _stopped; }
    // How long `stop` waits for the shared worker's running job (tests shorten it).
    void setStopBound(std::chrono::milliseconds bound) { _stopBound = bound; }

private:
    std::unique_ptr<DeviceWorker> _worker;
    std::unique_ptr<ScaleReader> _scaleReader;
    std::unique_ptr<ScaleLive> _scaleLive;
    std::unique_ptr<PoleDisplay> _pole;
    std::unique_ptr<CustDisplay> _custDisplay;
    std::unique_ptr<TouchKeyboard> _keyboard;
    std::unique_ptr<HwWatch> _watch;
    std::unique_ptr<CashDrawer> _drawer;
    std::chrono::milliseconds _stopBound;
    bool _stopped = false;
};

} // namespace tavlo
