/*
 * Runs submitted jobs one at a time on a single thread that the first job starts. `submit` queues
 * a job under the mutex and wakes `loop`, which takes it from the front and runs it with the mutex
 * free; `stop` empties the queue and waits on `_idle` for the running job. A job is called once,
 * by `loop` with a null error or by `submit` or `stop` with a DeviceStoppedError, so its future
 * gets finished either way.
 */
#include "tavlo/devices/device_worker.h"

namespace tavlo {

DeviceStoppedError::DeviceStoppedError(const QString& worker)
    : AppError(QStringLiteral("%1: the device worker has stopped").arg(worker))
{
}

DeviceWorker::DeviceWorker(QString name)
    : _name(std::move(name))
{
}

DeviceWorker::~DeviceWorker()
{
    stop();
    // No job starts the thread any more: `stop` refuses them.
    if (_thread.joinable()) {
        _thread.request_stop();
        _wake.notify_all();
        _thread.join();
    }
}

void DeviceWorker::submit(Job job)
{
    {
        std::lock_guard lock(_mutex);
        if (!_stopped) {
            _jobs.push_back(std::move(job));
            // The thread starts with the first job: a scope whose devices are never used costs none.
            if (!_started) {
                _started = true;
                _thread = std::jthread([this](std::stop_token token) { loop(token); });
            }
            _wake.notify_one();
            return;
        }
    }
    // Runs on the caller's thread before `submit` returns, with the mutex released, because the
    // job may call back into this worker.
    job(std::stop_token(), std::make_exception_ptr(DeviceStoppedError(_name)));
}

bool DeviceWorker::stop(std::chrono::milliseconds bound)
{
    std::deque<Job> dropped;
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
        // Taken under the same lock that `loop` pops under, so no job is both run and refused.
        dropped.swap(_jobs);
        if (_started)
            _thread.request_stop();
    }
    _wake.notify_all();
    // Failed outside the lock: a job's continuation may submit again (and be refused).
    const auto refused = std::make_exception_ptr(DeviceStoppedError(_name));
    for (Job& job : dropped)
        job(std::stop_token(), refused);
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, bound, [this] { return !_started || _done || (!_busy && _jobs.empty()); });
}

bool DeviceWorker::isStopped() const
{
    std::lock_guard lock(_mutex);
    return _stopped;
}

int DeviceWorker::pending() const
{
    std::lock_guard lock(_mutex);
    return int(_jobs.size()) + (_busy ? 1 : 0);
}

void DeviceWorker::loop(std::stop_token token)
{
    for (;;) {
        // Declared before the lock that follows the call, so the job and its captures are
        // destroyed after the mutex is released.
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, token, [this] { return !_jobs.empty(); });
            if (_jobs.empty())
                break;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            _busy = true;
        }
        job(token, nullptr);
        std::lock_guard lock(_mutex);
        _busy = false;
        _idle.notify_all();
    }
    std::lock_guard lock(_mutex);
    _done = true;
    _idle.notify_all();
}

} // namespace tavlo
