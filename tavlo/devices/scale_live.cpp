/*
 * Controls the worker that keeps a scale open, and turns its messages into a state that listeners
 * can read. Public calls queue steps; a step stops the present worker, may start another, and must
 * call its Done, or the steps behind it never run. A worker moves from _run to _stopping, and on
 * to _draining if it misses the stop limit; a new one waits until that slot is empty. Messages and
 * timers carry the run's number, so that those of an earlier worker are recognised and ignored.
 * stop() bypasses the queue and clears everything at once.
 */
#include "tavlo/devices/scale_live.h"

#include "tavlo/core/app_error.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/scale_live_worker.h"
#include "tavlo/services/diag.h"

#include <QPromise>
#include <QSignalBlocker>
#include <QTimer>

#include <chrono>

namespace tavlo {

// One worker with its two message ends.
struct ScaleLive::Run {
    // Counts up from 1 and is not reused; 0 in _startWaitFor therefore means that no start is
    // being waited for.
    quint64 id = 0;
    // Shared with the worker's job, so the link outlives this struct if the job is still using it.
    std::shared_ptr<ScaleLiveLink> link;
    std::unique_ptr<DeviceWorker> worker;
    QFuture<void> job;
};

ScaleLive::ScaleLive(std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent)
    , _nowMs(std::move(nowMs))
{
    // The steady clock does not follow changes of the wall clock, so the age of a reading cannot
    // jump when the system time is set.
    if (!_nowMs) {
        _nowMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    }
}

ScaleLive::~ScaleLive()
{
    // Named with its class because virtual calls no longer reach a derived class from a
    // destructor.
    ScaleLive::stop();
}

ScaleLive& ScaleLive::instance()
{
    return DeviceSet::current().scaleLive();
}

// A worker that is stopping or draining is not returned, although its thread may still run.
DeviceWorker* ScaleLive::worker() const
{
    return _run ? _run->worker.get() : nullptr;
}

bool ScaleLive::running() const
{
    return _state == u"live" || _state == u"opening";
}

std::optional<double> ScaleLive::stableWeight() const
{
    // Written as a negated comparison, so that a weight that is not a number is refused along with
    // zero and negative ones.
    if (!_last || !_last->ok || !_last->stable || !(_last->weight > 0))
        return std::nullopt;
    // A reading exactly 1500 ms old still counts, one of 1501 ms does not.
    if (_nowMs() - _lastAt > freshMs)
        return std::nullopt;
    return _last->weight;
}

void ScaleLive::_log(const QString& text) const
{
    Diag::log(QStringLiteral("scale"), text);
}

// ---- The public lifecycle: each call is one step, and steps run one after another.

QFuture<void> ScaleLive::acquire(const ScaleDeviceConfig& config)
{
    // Counted at once, not when the step's turn comes: a release queued earlier then sees the new
    // user and leaves the worker running.
    ++_users;
    // Held through a shared pointer because std::function needs copyable captures and QPromise can
    // only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _queue([this, config, promise](Done done) {
        Done finish = [promise, done] {
            promise->finish();
            done();
        };
        // Released again before its turn came: nothing to start.
        if (_users == 0 || !_needsStart(config)) {
            finish();
            return;
        }
        // Also right with no worker running: _stop then goes straight on to the start.
        _stop([this, config, finish] { _start(config, finish); });
    });
    return promise->future();
}

void ScaleLive::release()
{
    if (_users > 0)
        --_users;
    if (_users > 0)
        return;
    // Queued, so that the stop waits for a start still under way instead of cutting into it.
    _queue([this](Done done) {
        // Acquired again meanwhile: the newer user keeps the worker.
        if (_users > 0) {
            done();
            return;
        }
        _stop(done);
    });
}

QFuture<void> ScaleLive::restart(const ScaleDeviceConfig& config)
{
    if (_users == 0)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _queue([this, config, promise](Done done) {
        Done finish = [promise, done] {
            promise->finish();
            done();
        };
        // Asked again, since the last user may have left while this step was waiting.
        if (_users == 0) {
            finish();
            return;
        }
        _stop([this, config, finish] { _start(config, finish); });
    });
    return promise->future();
}

QFuture<QByteArray> ScaleLive::capture(const ScaleDeviceConfig& config)
{
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    _queue([this, config, promise](Done done) {
        // Decided when its turn comes, so that a stop queued before it is already done.
        const bool own = !_run;
        // The step ends as soon as the capture has begun, so other starts and stops can run during
        // it. If the start failed there is no worker to tell, and the capture ends after its time
        // with no bytes.
        Done begin = [this, own, promise, done] {
            _captureBuffer.clear();
            _capturing = true;
            _tell(QStringLiteral("capture:on"));
            done();
            QTimer::singleShot(_limits.captureMs, this, [this, own, promise] {
                _tell(QStringLiteral("capture:off"));
                // Bytes still on their way from the worker are dropped from here on.
                _capturing = false;
                const QByteArray bytes = std::exchange(_captureBuffer, {});
                if (own)
                    release();
                _log(QStringLiteral("capture %1 bytes").arg(bytes.size()));
                promise->addResult(bytes);
                promise->finish();
            });
        };
        if (!own) {
            begin();
            return;
        }
        // The capture counts as a user of its own, so a screen's release cannot stop the worker
        // under it; the release after the capture time gives this hold back.
        ++_users;
        _stop([this, config, begin] { _start(config, begin); });
    });
    return promise->future();
}

void ScaleLive::zero()
{
    _tell(QStringLiteral("zero"));
    _log(QStringLiteral("zero command"));
}

void ScaleLive::tare()
{
    _tell(QStringLiteral("tare"));
    _log(QStringLiteral("tare command"));
}

void ScaleLive::_tell(const QString& message)
{
    // Without a running worker the message is dropped.
    if (_run)
        _run->link->tell(message);
}

void ScaleLive::_queue(std::function<void(Done)> step)
{
    _steps.push_back(std::move(step));
    if (!_stepping)
        _next();
}

void ScaleLive::_next()
{
    if (_steps.empty()) {
        _stepping = false;
        return;
    }
    _stepping = true;
    // Taken out of the queue before it is called, because a step may finish at once and call _next
    // again from inside.
    std::function<void(Done)> step = std::move(_steps.front());
    _steps.pop_front();
    auto called = std::make_shared<bool>(false);
    step([this, called] {
        // Only the first call of a step's Done counts; a second one would start the next step
        // while another is still running.
        if (std::exchange(*called, true))
            return;
        _next();
    });
}

// Only what affects the open port is compared. Going from 9600 to 4800 baud needs a new worker; a
// change of the decimals alone keeps the running one and its earlier configuration.
bool ScaleLive::_needsStart(const ScaleDeviceConfig& config) const
{
    return !_run || !_config || _config->port != config.port || _config->baud != config.baud
        || _config->protocol != config.protocol;
}

// ---- Starting

void ScaleLive::_start(const ScaleDeviceConfig& config, Done done)
{
    _config = config;
    _skipped = 0;
    _lastSkip.clear();
    // No worker is made, but the step must still end so that the queue moves on.
    if (config.port.isEmpty()) {
        _state = QStringLiteral("error");
        _errorKind = QStringLiteral("noPort");
        _error = QStringLiteral("no port");
        emit changed();
        done();
        return;
    }
    _state = QStringLiteral("opening");
    _error.clear();
    emit changed();
    // Done is not called yet, so the state stays "opening" and later steps keep waiting until the
    // old worker has ended.
    if (_draining) {
        // The worker given up on still runs: the new one waits for it to end.
        _afterDrain = [this, config, done] { _startWorker(config, done); };
        return;
    }
    _startWorker(config, done);
}

void ScaleLive::_startWorker(const ScaleDeviceConfig& config, Done done)
{
    auto run = std::make_unique<Run>();
    run->id = ++_runs;
    run->link = std::make_shared<ScaleLiveLink>(
        this, [this, id = run->id](const ScaleLiveMessage& message) { _onMessage(id, message); });
    run->worker = std::make_unique<DeviceWorker>(QStringLiteral("scale-live"));
    // Stored before the worker is run, because the failure path below ends the step through it.
    _startDone = std::move(done);
    try {
        const ScaleLivePauses pauses { _limits.reopenAfterOpenFailMs, _limits.reopenAfterIoFailMs };
        // The job captures copies and the shared link but not this object, so it can go on running
        // while the controller changes.
        run->job = run->worker->run([config, link = run->link, entry = _entry, pauses](std::stop_token stop) {
            if (entry)
                entry(config, *link, stop);
            else
                scaleLiveRun(config, *link, stop, pauses);
        });
    } catch (...) {
        // The run has not reached _run yet, so the stop inside _startFailed would not find its
        // link to cut.
        run->link->cut();
        _startFailed(errorMessage(std::current_exception()));
        return;
    }
    ++_alive;
    ++_started;
    _run = std::move(run);
    const quint64 id = _run->id;
    _startWaitFor = id;
    QTimer::singleShot(_limits.startMs, this, [this, id] {
        // Ready and a stop clear the number and a later start replaces it; in these cases the
        // timer has nothing left to do.
        if (_startWaitFor != id)
            return;
        _startWaitFor = 0;
        _startFailed(QStringLiteral("the worker did not answer within %1 ms").arg(_limits.startMs));
    });
}

void ScaleLive::_startFailed(const QString& text)
{
    _log(QStringLiteral("live open failed: ") + text);
    // The error is set only after the stop, since _stopped puts the state to "off" and would
    // overwrite it.
    _stop([this, text] {
        _state = QStringLiteral("error");
        _errorKind = QStringLiteral("other");
        _error = text;
        emit changed();
        if (Done done = std::exchange(_startDone, {}))
            done();
    });
}

// ---- Stopping

void ScaleLive::_stop(Done done)
{
    _startWaitFor = 0;
    // The fields are cleared at once; the next start still waits for this worker's end.
    std::unique_ptr<Run> run = std::move(_run);
    _stopDone = std::move(done);
    if (!run) {
        _stopped(nullptr, true);
        return;
    }
    run->link->tell(QStringLiteral("stop"));
    // A limit of 0 keeps the UI thread from blocking here; the end is awaited through the "closed"
    // message or the timer below.
    run->worker->stop(std::chrono::milliseconds(0));
    const quint64 id = run->id;
    _stopping = std::move(run);
    QTimer::singleShot(_limits.stopMs, this, [this, id] {
        // Whichever comes first, "closed" or the timer, moves the run out of _stopping, so the
        // other finds nothing to do.
        if (_stopping && _stopping->id == id)
            _stopped(std::move(_stopping), false);
    });
}

void ScaleLive::_stopped(std::unique_ptr<Run> run, bool closed)
{
    if (run) {
        run->link->cut();
        if (closed || run->job.isFinished()) {
            // "closed" is the worker's last act: its thread ends at once.
            run.reset();
            --_alive;
        } else {
            // Past the stop limit: the stop goes on, but no new worker starts before this one ends.
            const quint64 id = run->id;
            _draining = std::move(run);
            whenFinished(_draining->job, this, [this, id](QFuture<void>) {
                // The run may have been taken out by stop() in the meantime, which has then
                // already counted it as ended.
                if (!_draining || _draining->id != id)
                    return;
                _draining.reset();
                --_alive;
                if (Done start = std::exchange(_afterDrain, {}))
                    start();
            });
        }
    }
    if (_state != u"off")
        _log(QStringLiteral("live closed"));
    _state = QStringLiteral("off");
    _last.reset();
    emit changed();
    // The slot is emptied before the call, because what follows may fail to start a worker and set
    // a new _stopDone from inside it.
    if (Done done = std::exchange(_stopDone, {}))
        done();
}

void ScaleLive::stop()
{
    // At exit: the listeners, and the settings they read, may be gone already.
    const QSignalBlocker quiet(this);
    _users = 0;
    // Waiting steps and callbacks are dropped first, so that no worker ending below can set off a
    // new start.
    _steps.clear();
    _stepping = false;
    _startDone = nullptr;
    _stopDone = nullptr;
    _afterDrain = nullptr;
    _startWaitFor = 0;
    for (std::unique_ptr<Run>* slot : { &_run, &_stopping, &_draining }) {
        // Emptying the slot also keeps the drain callback from lowering _alive a second time.
        std::unique_ptr<Run> run = std::move(*slot);
        if (!run)
            continue;
        run->link->tell(QStringLiteral("stop"));
        // Unlike _stop, this blocks the calling thread, for up to the stop limit.
        run->worker->stop(std::chrono::milliseconds(_limits.stopMs));
        run->link->cut();
        run.reset();
        --_alive;
    }
    _capturing = false;
    _captureBuffer.clear();
    if (_state != u"off") {
        _log(QStringLiteral("live closed"));
        onStopped();
    }
}

// ---- The worker's messages

void ScaleLive::_onMessage(quint64 run, const ScaleLiveMessage& message)
{
    using Kind = ScaleLiveMessage::Kind;
    // Handled before the check against _run, because a worker that was asked to stop has already
    // left that slot.
    if (message.kind == Kind::Closed) {
        if (_stopping && _stopping->id == run)
            _stopped(std::move(_stopping), true);
        return;
    }
    // A late message of a worker that was stopped.
    if (!_run || _run->id != run)
        return;
    switch (message.kind) {
    case Kind::Ready:
        _startWaitFor = 0;
        onReady();
        _log(QStringLiteral("live open %1 @%2 proto %3")
                 .arg(_config->port)
                 .arg(_config->baud)
                 .arg(_config->protocol));
        // A worker started during a capture, for example by a restart, has to be told of it anew.
        if (_capturing)
            _tell(QStringLiteral("capture:on"));
        if (Done done = std::exchange(_startDone, {}))
            done();
        break;
    case Kind::Open:
        // Matters only after an error; in other states the message changes nothing.
        if (_state == u"error") {
            _state = QStringLiteral("live");
            _error.clear();
            _errorKind.clear();
            _log(QStringLiteral("live port open again"));
            emit changed();
        }
        break;
    case Kind::ErrorOpen:
        _onError(QStringLiteral("port"), message.text);
        break;
    case Kind::ErrorIo:
        _onError(QStringLiteral("io"), message.text);
        break;
    case Kind::Reading:
        onReading(message.reading);
        break;
    case Kind::Skip: {
        ++_skipped;
        _lastSkip = message.text;
        const qint64 now = _nowMs();
        // With a limit of 10000 ms, skips at 0, 3000, 9999 and 10000 ms give two log lines, the
        // second saying 4 so far. A restart resets the count but not this time.
        if (!_lastSkipLog || now - *_lastSkipLog >= _limits.skipLogMs) {
            _log(QStringLiteral("skipped damaged frame (%1 so far): %2").arg(_skipped).arg(message.text));
            _lastSkipLog = now;
        }
        break;
    }
    case Kind::Bytes:
        if (_capturing)
            _captureBuffer += message.bytes;
        break;
    case Kind::Closed:
        break;
    }
}

void ScaleLive::onReady()
{
    _state = QStringLiteral("live");
    emit changed();
}

void ScaleLive::onReading(const ScaleRead& reading)
{
    _last = reading;
    // The age is measured from the arrival here on the controller's own clock, not from the
    // reading's time field.
    _lastAt = _nowMs();
    if (_state != u"live") {
        _state = QStringLiteral("live");
        _error.clear();
        _errorKind.clear();
    }
    emit changed();
}

void ScaleLive::onError(const QString& kind, const QString& text)
{
    _onError(kind, text);
}

void ScaleLive::_onError(const QString& kind, const QString& text)
{
    // A worker that keeps failing with the same text is logged once, not at each new try;
    // listeners are still told each time.
    if (_state != u"error" || _error != text)
        _log(QStringLiteral("live error (%1): %2").arg(kind, text));
    _errorKind = kind;
    _error = text;
    _state = QStringLiteral("error");
    // Without this, stableWeight could go on offering the old weight until it was too old.
    _last.reset();
    emit changed();
}

void ScaleLive::onStopped()
{
    _state = QStringLiteral("off");
    _error.clear();
    _errorKind.clear();
    _last.reset();
    emit changed();
}

} // namespace tavlo
