#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace tavlo {

// Calls `fn(future)` on the thread of `context` once the future has finished; nothing when the
// context is destroyed first. The watcher is the context's child, so the context owns the
// connection: no guard pointer needs to be kept by hand.
template <typename T, typename F> void whenFinished(QFuture<T> future, QObject* context, F fn)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, fn]() mutable {
        watcher->deleteLater();
        fn(watcher->future());
    });
    watcher->setFuture(future);
}

namespace detail {

template <typename T, typename F> auto thenOnCall(F& fn, QFuture<T>& done)
{
    if constexpr (std::is_invocable_v<F&, QFuture<T>>)
        return fn(done);
    else if constexpr (std::is_void_v<T>)
        return fn();
    else if constexpr (std::is_copy_constructible_v<T>)
        return fn(done.result());
    else
        return fn(done.takeResult());
}

} // namespace detail

// `future.then(context, fn)` without its fault: Qt's own continuation asserts, and in a release
// build drops the call unseen, when the context is gone by the time the future finishes. Here the
// continuation belongs to the context (as in whenFinished): when the context goes first, fn is not
// called and the returned future is cancelled. As with then, fn takes the future, the result, or
// nothing for a void future; a failed or cancelled future skips a fn that takes no future and
// passes its failure on. Call it on the context's thread.
template <typename T, typename F> auto thenOn(QFuture<T> future, QObject* context, F fn)
{
    using R = decltype(detail::thenOnCall<T>(fn, future));
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> out = promise->future();
    whenFinished(future, context, [promise, fn = std::move(fn)](QFuture<T> done) mutable {
        try {
            if constexpr (!std::is_invocable_v<F&, QFuture<T>>) {
                done.waitForFinished(); // throws what the future failed with
                if (done.isCanceled()) {
                    promise->future().cancel();
                    promise->finish();
                    return;
                }
            }
            if constexpr (std::is_void_v<R>)
                detail::thenOnCall<T>(fn, done);
            else
                promise->addResult(detail::thenOnCall<T>(fn, done));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return out;
}

} // namespace tavlo
