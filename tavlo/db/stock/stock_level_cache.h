#pragma once

#include <QFuture>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <memory>

class QObject;
class QThread;

namespace tavlo::db {

class DbWorker;

// The stock on hand of every item (moves only, over all stores), read once and kept until the next
// committed write to tblMatMoves; callers share the one read-only map. It lives on the thread that
// made it (the UI thread) and is used from there only.
class StockLevelCache {
public:
    using StockMap = QMap<qint64, double>;
    using StockLevels = std::shared_ptr<const StockMap>;

    // Follows the worker's table notices, received in `context`, from the first read on.
    StockLevelCache(DbWorker* worker, QObject* context);
    ~StockLevelCache();
    StockLevelCache(const StockLevelCache&) = delete;
    StockLevelCache& operator=(const StockLevelCache&) = delete;

    QFuture<StockLevels> levels();
    // Forgets the levels and stops following the notices (the connection closes).
    void stop();

private:
    void assertThread() const;
    void onTablesUpdated(const QSet<QString>& tables);

    DbWorker* _worker;
    QObject* _context;
    QThread* _thread;
    QMetaObject::Connection _subscription;
    bool _watching = false;
    qint64 _generation = 0;
    StockLevels _levels;
};

} // namespace tavlo::db
