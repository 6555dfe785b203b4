#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavlo {

// The threads whole-file jobs run on: the application's own pool, whose end waits for the jobs
// under way, so none is cut off halfway through a copy when the program closes.
QThreadPool& fileJobPool();

// Runs a whole-file job (a copy, a rename) on the file job pool, off the UI thread. Any exception
// reaches the future as it was thrown (QtConcurrent's run would wrap those it does not know).
template <typename F> auto runFileJob(F fn) -> QFuture<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> future = promise->future();
    fileJobPool().start([promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
            } else {
                promise->addResult(fn());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace tavlo
