#pragma once

#include "tavlo/db/db_context.h"

#include <QFuture>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QObject;
class QThread;

namespace tavlo::db {

class DbWorker;

// The stock on hand of every item (moves only, over all stores), read once and kept; callers share
// the one read-only map. After a committed write to tblMatMoves whose changed items are known (the
// keys of the worker's committed notice), the next answer sums only those items again over the kept
// map; when they are not known, or too many, it reads every move again. It follows the committed
// notice, which goes out before tablesUpdated: whoever re-asks on tablesUpdated finds the levels of
// before the write already set aside. It lives on the thread that made it (the UI thread) and is
// used from there only. Commits of other connections on the file, which bring no notice, are
// looked for before each answer (DbWorker::outsideCommitsSeen): after one, every move is read again.
class StockLevelCache {
public:
    using StockMap = QMap<qint64, double>;
    using StockLevels = std::shared_ptr<const StockMap>;

    // More items moved than this in the writes since the last answer: every move is read again.
    static constexpr qsizetype kMostSummedAgain = 2000;

    // Follows the worker's table notices, received in `context`.
    StockLevelCache(DbWorker* worker, QObject* context);
    ~StockLevelCache();
    StockLevelCache(const StockLevelCache&) = delete;
    StockLevelCache& operator=(const StockLevelCache&) = delete;

    QFuture<StockLevels> levels();
    // Forgets the levels and stops following the notices (the connections close).
    void stop();

private:
    void assertThread() const;
    void onCommitted(const QSet<QString>& tables, const DbContext::ChangedKeys& keys);

    DbWorker* _worker;
    QObject* _context;
    QThread* _thread;
    QMetaObject::Connection _subscription;
    bool _stopped = false;
    qint64 _generation = 0;
    StockLevels _levels;
    // The other connections' commits counted when `_levels` was read.
    qint64 _levelsSeen = -1;
    // The items moved since `_levels` was read; none when every item must be read again.
    std::optional<QSet<qint64>> _moved;
    // The read on its way, and the notices it follows.
    std::optional<QFuture<StockLevels>> _pending;
    qint64 _pendingGeneration = -1;
    qint64 _pendingSeen = -1;
};

} // namespace tavlo::db
