#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

#include <type_traits>

namespace tavlo::tools {

// Waits for a future in an event loop, so continuations and notices bound to this thread run, then
// lets the events it queued run too; a failure is rethrown.
template <typename T> T wait(QFuture<T> f)
{
    if (!f.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        if (!f.isFinished())
            loop.exec();
    }
    QCoreApplication::processEvents();
    if constexpr (std::is_void_v<T>)
        f.waitForFinished();
    else
        return f.result();
}

} // namespace tavlo::tools
