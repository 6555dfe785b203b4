#pragma once

#include "tavlo/core/background_pool.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>

namespace tavlo {

// Runs `job` on the background pool. With a promise of its own the worker hands on an error as it
// was thrown: a plain QtConcurrent::run would wrap every non-Qt exception in QUnhandledException.
template <typename Job> auto runInBackground(Job job) -> QFuture<std::invoke_result_t<Job&>>
{
    using T = std::invoke_result_t<Job&>;
    return QtConcurrent::run(&backgroundPool(), [job = std::move(job)](QPromise<T>& promise) mutable {
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                promise.addResult(job());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

} // namespace tavlo
