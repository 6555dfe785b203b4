#include "tavlo/db/stock/stock_level_cache.h"
#include "tavlo/core/when_finished.h"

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
    _subscription = QObject::connect(_worker, &DbWorker::committed, _context,
        [this](
            const QSet<QString>& tables, const DbContext::ChangedKeys& keys) { onCommitted(tables, keys); });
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
    _stopped = true;
    _levels.reset();
    _moved.reset();
    _pending.reset();
}

void StockLevelCache::onCommitted(const QSet<QString>& tables, const DbContext::ChangedKeys& keys)
{
    assertThread();
    if (!tables.contains(QStringLiteral("tblMatMoves")))
        return;
    ++_generation;
    if (!_levels)
        return;
    if (keys && _moved && _moved->size() + keys->keys.size() <= kMostSummedAgain) {
        _moved->unite(keys->keys);
        return;
    }
    _levels.reset();
    _moved.reset();
}

QFuture<StockLevelCache::StockLevels> StockLevelCache::levels()
{
    assertThread();
    if (_worker->isClosed() || _stopped)
        return failedFuture<StockLevels>(std::make_exception_ptr(DatabaseClosedError()));
    // Another connection's commits come with no notice: while the worker cannot say that none
    // came since the levels were read, it looks before they are answered.
    const std::optional<qint64> seen = _worker->outsideCommitsSeen();
    const bool noneOutside = seen && *seen == _levelsSeen;
    if (_levels && _moved && _moved->isEmpty() && noneOutside)
        return QtFuture::makeReadyFuture(_levels);
    // A read already on its way since the last notice answers this call too. One that finished
    // while still held here failed (a kept answer lets go of it): the next call reads again. No
    // failure handler bound to the database is set, as it would abort a debug build should the
    // database go first.
    if (_pending && _pendingGeneration == _generation && !_pending->isFinished() && seen
        && *seen == _pendingSeen)
        return *_pending;
    const qint64 generation = _generation;
    struct Read {
        qint64 seen = -1;
        std::optional<StockMap> map; // none: the kept levels hold
    };
    // The sums are read behind every write noticed so far, so they are those of now. The copy is
    // made on the worker too: a continuation from the pool could outlive the database. Every move
    // is read again when another connection committed since the kept levels were read.
    QFuture<Read> read = _worker->run(
        [worker = _worker, base = _levels, moved = _moved, keptSeen = _levelsSeen](DbContext& c) {
            Read out;
            out.seen = worker->noteOutsideCommits(c);
            if (base && moved && out.seen == keptSeen) {
                if (!moved->isEmpty()) {
                    out.map = *base;
                    stock::applyStockSums(*out.map, stock::stockSumsOf(c, *moved));
                }
            } else {
                out.map = stock::stockLevels(c);
            }
            return out;
        });
    const auto keep = [this, generation, base = _levels](Read read) {
        auto levels = read.map ? std::make_shared<const StockMap>(std::move(*read.map)) : base;
        // A write noticed meanwhile may have moved items this answer did not sum: it is not kept.
        if (_generation == generation && !_stopped) {
            _levels = levels;
            _levelsSeen = read.seen;
            _moved.emplace();
        }
        if (_pendingGeneration == generation)
            _pending.reset();
        return StockLevels(levels);
    };
    QFuture<StockLevels> answer = thenOn(read, _context, keep);
    _pending = answer;
    _pendingGeneration = generation;
    _pendingSeen = seen.value_or(-1);
    return answer;
}

} // namespace tavlo::db
