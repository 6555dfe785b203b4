#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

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

} // namespace tavlo
