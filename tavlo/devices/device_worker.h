#pragma once

#include "tavlo/core/app_error.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>

namespace tavlo {

// A job that reached a worker after its stop, or was still queued when it stopped.
class DeviceStoppedError : public AppError {
public:
    explicit DeviceStoppedError(const QString& worker);
};

// One thread for device I/O, built like the database worker (started by the first job): jobs run
// one at a time in the order
// they were submitted, from any thread; their results and errors come back as futures, errors
// with their C++ type intact. A job opens, uses and closes its own port, so the thread that opens
// a port is the only one that touches it. Callers on the UI thread take the answer through
// `whenFinished`; no call here waits for a device.
//
// A job may take a std::stop_token: a long read polls it and ends early when the worker stops.
class DeviceWorker {
public:
    using Clock = std::chrono::steady_clock;

    // `name` appears in errors and logs ("devices", "scale-live", "pole").
    explicit DeviceWorker(QString name);
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;
    // Stops with the default bound, then joins the thread.
    ~DeviceWorker();

    const QString& name() const { return _name; }

    template <typename F> auto run(F&& fn)
    {
        using R = decltype(callJob(fn, std::stop_token()));
        return run(
            std::forward<F>(fn), [](std::exception_ptr refused) -> R { std::rethrow_exception(refused); });
    }

    // The same; a job the worker refuses (stopped) answers `onRefused(error)` instead.
    template <typename F, typename G> auto run(F&& fn, G&& onRefused)
    {
        using R = decltype(callJob(fn, std::stop_token()));
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        submit([promise, fn = std::forward<F>(fn), onRefused = std::forward<G>(onRefused)](
                   std::stop_token token, std::exception_ptr refused) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    if (refused)
                        onRefused(refused);
                    else
                        callJob(fn, token);
                } else {
                    promise->addResult(refused ? onRefused(refused) : callJob(fn, token));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Refuses new jobs, fails the queued ones with DeviceStoppedError, asks the running job to
    // stop and waits at most `bound` for it to end. True when the thread is idle by then; the
    // thread itself is joined by the destructor, which waits for a job that ignores its token.
    bool stop(std::chrono::milliseconds bound = defaultStopBound);
    bool isStopped() const;
    // Jobs accepted and not yet finished.
    int pending() const;

    static constexpr std::chrono::milliseconds defaultStopBound { 2000 };

private:
    using Job = std::function<void(std::stop_token, std::exception_ptr)>;

    template <typename F> static decltype(auto) callJob(F& fn, std::stop_token token)
    {
        if constexpr (std::is_invocable_v<F&, std::stop_token>)
            return fn(token);
        else
            return fn();
    }

    void submit(Job job);
    void loop(std::stop_token token);

    QString _name;
    mutable std::mutex _mutex;
    std::condition_variable_any _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    bool _stopped = false;
    bool _started = false;
    bool _busy = false;
    bool _done = false;
    std::jthread _thread;
};

} // namespace tavlo
