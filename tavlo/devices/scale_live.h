#pragma once

#include "tavlo/devices/scale_device.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tavlo {

class DeviceWorker;

// The live weighing service: its state ("off", "opening", "live", "error"), the kind of its error
// ("noPort", "port", "io", "other") and its last reading, stamped with the time it arrived. The
// worker's messages come in through the `on...` calls; each of them notifies `changed`. Until the
// live reader lands nothing runs, so the state stays "off". The worker "scale-live" is a device
// worker of its own while it runs; `stop` ends it at exit.
class ScaleLive : public QObject {
    Q_OBJECT
public:
    // A reading older than this no longer counts as the current weight.
    static constexpr qint64 freshMs = 1500;

    // `nowMs`: a monotonic clock in milliseconds; empty: the system's.
    explicit ScaleLive(std::function<qint64()> nowMs = {}, QObject* parent = nullptr);

    ~ScaleLive() override;

    // The scope's live scale.
    static ScaleLive& instance();

    QString state() const { return _state; }
    QString errorKind() const { return _errorKind; }
    const std::optional<ScaleRead>& last() const { return _last; }
    // "live" or "opening": the worker runs.
    bool running() const;
    // The last reading's weight when it is ok, stable, above 0 and at most `freshMs` old.
    std::optional<double> stableWeight() const;

    // One more screen holding the live reader; it follows the given settings.
    QFuture<void> acquire(const ScaleDeviceConfig& config);
    // One screen less (never below 0); at 0 the reader stops.
    void release();
    int users() const { return _users; }
    const ScaleDeviceConfig& config() const { return _config; }

    void onOpening();
    void onReady();
    void onReading(const ScaleRead& reading);
    // An error clears the last reading.
    void onError(const QString& kind);
    void onStopped();

    // Takes a changed port, protocol or preset while the reader runs: the reader starts again
    // with `config` (while nothing reads yet, only the configuration is kept).
    void restart(const ScaleDeviceConfig& config);
    // How often `restart` was called.
    int restarts() const { return _restarts; }
    // Ends the worker and forgets every user; the state goes "off".
    virtual void stop();
    // The worker "scale-live" while it runs, else null.
    DeviceWorker* worker() const { return _worker.get(); }
    // The clock the freshness of `last` is measured on.
    qint64 nowMs() const { return _nowMs(); }

signals:
    void changed();

private:
    std::function<qint64()> _nowMs;
    QString _state = QStringLiteral("off");
    QString _errorKind;
    std::optional<ScaleRead> _last;
    qint64 _lastAt = 0;
    int _users = 0;
    int _restarts = 0;
    ScaleDeviceConfig _config;
    std::unique_ptr<DeviceWorker> _worker;
};

} // namespace tavlo
