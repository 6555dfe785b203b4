#pragma once

#include "tavlo/services/cart_snapshot.h"
#include "tavlo/devices/live_weigh.h"

#include <QFuture>
#include <QString>

#include <memory>

namespace tavlo {

class DeviceWorker;
class Settings;

// The two-line pole display on a serial port. The customer display service hands it every cart,
// live line and end of sale; it writes at most one frame at a time on its own device worker (the
// write loop) and keeps only the newest waiting frame. Every call runs on the UI thread and
// returns at once. Until the driver lands, it writes nothing and reports no failure.
class PoleDisplay {
public:
    PoleDisplay();
    virtual ~PoleDisplay();

    // The scope's pole display.
    static PoleDisplay& instance();

    virtual void bind(Settings* settings);
    Settings* bound() const { return _settings; }
    // "poleEnabled" is on and "polePort" is not empty.
    bool enabled() const;
    // "poleCols" clamped to 8..40; 20 when unbound.
    int cols() const;

    virtual void onCart(const CartSnapshot& cart);
    virtual void onLive(const LiveWeigh& weigh);
    virtual void thankYou(const QString& total, const QString& change);
    // The test screen, forced whether or not the display is enabled.
    virtual QFuture<void> test();
    virtual QFuture<void> clearNow();
    // Opens the configured port and closes it again: whether it opened.
    virtual QFuture<bool> connect();
    virtual QFuture<void> disconnect();
    // Completes when no frame is pending or being written.
    virtual QFuture<void> flushed();

    const QString& line1() const { return _line1; }
    const QString& line2() const { return _line2; }
    // The last failed write's sentence, "" after a good one.
    const QString& lastError() const { return _lastError; }

    // At exit: the write loop ends (its port closed) and nothing more is sent.
    virtual void stop();
    // The write loop while it runs, else null.
    DeviceWorker* worker() const { return _worker.get(); }

private:
    Settings* _settings = nullptr;
    QString _line1;
    QString _line2;
    QString _lastError;
    std::unique_ptr<DeviceWorker> _worker;
};

} // namespace tavlo
