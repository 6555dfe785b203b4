#include "tavlo/db/stock/stock_level_cache.h"

#include "tavlo/db/db_worker.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

#include <QThread>

namespace tavlo::db {

StockLevelCache::StockLevelCache(DbWorker* worker, QObject* context)
    : _worker(worker)
    , _context(context)
    , _thread(QThread::currentThread())
{
}

StockLevelCache::~StockLevelCache()
{
    QObject::disconnect(_subscription);
}

void StockLevelCache::assertThread() const
{
    Q_ASSERT(QThread::currentThread() == _thread);
}

void StockLevelCache::stop()
{
    assertThread();
    QObject::disconnect(_subscription);
    _subscription = {};
    _watching = false;
    _levels.reset();
}

void StockLevelCache::onTablesUpdated(const QSet<QString>& tables)
{
    assertThread();
    if (_watching && tables.contains(QStringLiteral("tblMatMoves"))) {
        ++_generation;
        _levels.reset();
    }
}

QFuture<StockLevelCache::StockLevels> StockLevelCache::levels()
{
    assertThread();
    if (_worker->isClosed())
        return failedFuture<StockLevels>(std::make_exception_ptr(DatabaseClosedError()));
    if (!_watching) {
        _watching = true;
        if (!_subscription)
            _subscription = QObject::connect(_worker, &DbWorker::tablesUpdated, _context,
                [this](const QSet<QString>& tables) { onTablesUpdated(tables); });
    }
    if (_levels)
        return QtFuture::makeReadyFuture(_levels);
    const qint64 generation = _generation;
    return _worker->run([](DbContext& c) { return stock::stockLevels(c); })
        .then(_context, [this, generation](StockMap map) {
            auto levels = std::make_shared<const StockMap>(std::move(map));
            if (_generation == generation && _watching)
                _levels = levels;
            return StockLevels(levels);
        });
}

} // namespace tavlo::db
