#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavlo {

// Runs `job` on `pool`, off the calling thread, and answers what it returns. An exception reaches
// the future as it was thrown: QtConcurrent's run would wrap every one it does not know in
// QUnhandledException. The job runs whatever becomes of the future meanwhile (a copy is never left
// halfway); one that may be skipped asks a flag of its own.
template <typename Job> auto runOn(QThreadPool& pool, Job job) -> QFuture<std::invoke_result_t<Job&>>
{
    using T = std::invoke_result_t<Job&>;
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    pool.start([promise, job = std::move(job)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                promise->addResult(job());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace tavlo
