#include "tavlo/db/query_stream.h"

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
