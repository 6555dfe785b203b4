#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>

namespace tavlo::db {

// A future that has already failed with `error`.
template <typename T> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

} // namespace tavlo::db
