#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavlo {

// Runs a whole-file job (a copy, a rename) on a thread of its own, off the UI thread. Any
// exception reaches the future as it was thrown (a pool's run would wrap those it does not know).
template <typename F> auto runFileJob(F fn) -> QFuture<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> future = promise->future();
    std::thread([promise, fn = std::move(fn)]() mutable {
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
    }).detach();
    return future;
}

} // namespace tavlo
