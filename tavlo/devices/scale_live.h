#pragma once

#include "tavlo/devices/scale_device.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavlo {

class DeviceWorker;
class ScaleLiveLink;
struct ScaleLiveMessage;

// The live weighing controller: while a sale screen holds it, the worker "scale-live" (a device
// worker of its own) keeps the scale's port open, reads it and sends its readings here as
// messages. Its fields are the UI thread's; `changed` tells the listeners of every change that
// matters.
//
// Lifecycle: `acquire`, `release`, `restart` and `capture` may overlap freely (two sale screens,
// the settings page). Their starts and stops run one after another, and a worker starts only once
// the one before it has ended, so that at most one worker exists at any moment, each worker
// started is stopped and the port is never opened twice.
class ScaleLive : public QObject {
    Q_OBJECT
public:
    // A reading older than this no longer counts as the current weight.
    static constexpr qint64 freshMs = 1500;

    // The limits the lifecycle waits by; tests shorten them.
    struct Limits {
        int startMs = 5000; // for the worker's first message
        int stopMs = 2000; // for its "closed"
        int captureMs = 10000; // a raw-byte capture
        int skipLogMs = 10000; // at most one skip line in the log per this
        int reopenAfterOpenFailMs = 2000; // the worker's next try after the port did not open
        int reopenAfterIoFailMs = 1000; // and after the open port failed
    };

    // `nowMs`: a monotonic clock in milliseconds; empty: the system's.
    explicit ScaleLive(std::function<qint64()> nowMs = {}, QObject* parent = nullptr);
    // Stops a worker that still runs, waiting at most the stop limit.
    ~ScaleLive() override;

    // The scope's live scale.
    static ScaleLive& instance();

    // "off", "opening", "live" or "error".
    QString state() const { return _state; }
    // The error's text while the state is "error" ("no port" for a missing port).
    QString error() const { return _error; }
    // "noPort", "port", "io", "other" or "".
    QString errorKind() const { return _errorKind; }
    const std::optional<ScaleRead>& last() const { return _last; }
    // Damaged lines or frames since the worker last started, and the detail of the last one.
    int skipped() const { return _skipped; }
    QString lastSkip() const { return _lastSkip; }
    // When a skip was last logged, on the clock of `nowMs`.
    std::optional<qint64> lastSkipLog() const { return _lastSkipLog; }
    // The configuration the worker runs with; none before the first start.
    const std::optional<ScaleDeviceConfig>& config() const { return _config; }
    int users() const { return _users; }
    // The worker while it runs, else null.
    DeviceWorker* worker() const;
    bool capturing() const { return _capturing; }
    // "live" or "opening": the worker runs.
    bool running() const;
    // The last reading's weight when it is ok, stable, above 0 and at most `freshMs` old.
    std::optional<double> stableWeight() const;

    // One more screen holding the worker; starts it, or starts it again when the port, the baud
    // rate or the protocol differ from what it runs with. Finishes once that is done.
    QFuture<void> acquire(const ScaleDeviceConfig& config);
    // One screen less (never below 0); at 0 the worker stops.
    void release();
    // Starts the worker again with `config` while screens hold it; nothing while none does.
    QFuture<void> restart(const ScaleDeviceConfig& config);
    // The raw bytes received during the capture time; starts a worker for it when none runs.
    QFuture<QByteArray> capture(const ScaleDeviceConfig& config);
    // The scale's zero and tare commands (protocol 4 only; logged in every case).
    void zero();
    void tare();

    // At exit: forgets every user and stops the worker, waiting at most the stop limit; the state
    // goes "off" without a notice.
    virtual void stop();

    // The worker's messages, as `_onMessage` takes them; tests drive the states with these.
    void onReady();
    void onReading(const ScaleRead& reading);
    // An error of `kind` ("port", "io", or a kind of the test's); clears the last reading.
    void onError(const QString& kind, const QString& text = QString());
    void onStopped();

    void setLimits(const Limits& limits) { _limits = limits; }
    // What each new worker runs instead of the serial loop: tests put in a worker that is slow
    // to answer or to stop. Empty: `scaleLiveRun`.
    using Entry = std::function<void(const ScaleDeviceConfig&, ScaleLiveLink&, std::stop_token)>;
    void setEntry(Entry entry) { _entry = std::move(entry); }
    const Limits& limits() const { return _limits; }
    // The clock the freshness of `last` is measured on.
    qint64 nowMs() const { return _nowMs(); }
    // Workers of this controller whose thread has not ended yet: never more than one.
    int workersAlive() const { return _alive; }
    // How many workers were started.
    int workersStarted() const { return _started; }

signals:
    void changed();

private:
    using Done = std::function<void()>;
    struct Run;

    void _queue(std::function<void(Done)> step);
    void _next();
    bool _needsStart(const ScaleDeviceConfig& config) const;
    void _start(const ScaleDeviceConfig& config, Done done);
    void _startWorker(const ScaleDeviceConfig& config, Done done);
    void _startFailed(const QString& text);
    void _stop(Done done);
    void _stopped(std::unique_ptr<Run> run, bool closed);
    void _onMessage(quint64 run, const ScaleLiveMessage& message);
    void _onError(const QString& kind, const QString& text);
    void _tell(const QString& message);
    void _log(const QString& text) const;

    std::function<qint64()> _nowMs;
    Limits _limits;
    Entry _entry;
    QString _state = QStringLiteral("off");
    QString _error;
    QString _errorKind;
    std::optional<ScaleRead> _last;
    qint64 _lastAt = 0;
    int _skipped = 0;
    QString _lastSkip;
    std::optional<qint64> _lastSkipLog;
    std::optional<ScaleDeviceConfig> _config;
    int _users = 0;
    bool _capturing = false;
    QByteArray _captureBuffer;

    // The running worker, and one that was given up on after the stop limit and has not ended.
    std::unique_ptr<Run> _run;
    std::unique_ptr<Run> _draining;
    // The start that waits for the drained worker to end.
    Done _afterDrain;
    // The pending start wait (for the worker's first message) and stop wait (for its "closed").
    quint64 _startWaitFor = 0;
    Done _startDone;
    std::unique_ptr<Run> _stopping;
    Done _stopDone;

    std::deque<std::function<void(Done)>> _steps;
    bool _stepping = false;
    quint64 _runs = 0;
    int _alive = 0;
    int _started = 0;
};

} // namespace tavlo
