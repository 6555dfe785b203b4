#include "tavlo/db/query_stream.h"

#include "tavlo/db/db_worker.h"

#include <QFutureWatcher>

namespace tavlo::db {

StreamCore::StreamCore(DbWorker* worker, QSet<QString> reads, QObject* receiver)
    : _worker(worker)
    , _reads(std::move(reads))
{
    if (worker)
        connect(worker, &DbWorker::tablesUpdated, this, &StreamCore::onTablesUpdated);
    // A stream whose receiver is gone has no one to deliver to.
    if (receiver)
        connect(receiver, &QObject::destroyed, this, [this] {
            if (_worker)
                disconnect(_worker, nullptr, this, nullptr);
            _alive = false;
        });
}

StreamCore::~StreamCore() = default;

void StreamCore::submit(std::function<void(DbContext&)> job, std::function<void(std::exception_ptr)> done)
{
    if (!_worker)
        return;
    // A watcher owned by the stream: when the stream goes first, nothing is called.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        std::exception_ptr error;
        try {
            watcher->future().waitForFinished();
        } catch (...) {
            error = std::current_exception();
        }
        done(error);
    });
    watcher->setFuture(_worker->run(std::move(job)));
}

void StreamCore::start()
{
    _running = true;
    runOnce();
}

bool StreamCore::finished()
{
    if (_stale) {
        // A write came in while this run was under way: its answer is old, run again.
        _stale = false;
        runOnce();
        return false;
    }
    _running = false;
    return _alive;
}

void StreamCore::onTablesUpdated(const QSet<QString>& tables)
{
    if (!_reads.intersects(tables))
        return;
    if (_running) {
        _stale = true;
        return;
    }
    _running = true;
    runOnce();
}

} // namespace tavlo::db
