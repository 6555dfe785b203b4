// The asynchronous forms of the stock operations.
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_level_cache.h"

namespace tavlo::db {

// Gives callers the stock operations in asynchronous form, so that they get a future instead of
// waiting for the database. Nearly all methods hand their arguments to the stock function of the
// same name through _db.call, which supplies the connection. The exceptions are watchStores, which
// sets up a stream of answers, and stockLevels, which asks a cache.
QFuture<qint64> StockDb::mainStoreId()
{
    return _db.call<&stock::mainStoreId>();
}

QFuture<std::vector<Store>> StockDb::stores()
{
    return _db.call<&stock::stores>();
}

std::unique_ptr<QueryStream<std::vector<Store>>> StockDb::watchStores(QObject* receiver,
    std::function<void(const std::vector<Store>&)> onAnswer, std::function<void(std::exception_ptr)> onError)
{
    // Tied to tblStocks alone, with stock::stores as its query. The caller owns the returned
    // stream.
    return watch<std::vector<Store>>(_db._worker.get(), { QStringLiteral("tblStocks") }, receiver,
        &stock::stores, std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Store>> StockDb::storeById(qint64 wid)
{
    return _db.call<&stock::storeById>(wid);
}

QFuture<qint64> StockDb::documentStore(qint64 returnStore, qint64 bySide)
{
    return _db.call<&stock::documentStore>(returnStore, bySide);
}

QFuture<std::vector<Store>> StockDb::storesWith(std::optional<qint64> wid)
{
    return _db.call<&stock::storesWith>(wid);
}

QFuture<std::map<qint64, Store>> StockDb::storeMap()
{
    return _db.call<&stock::storeMap>();
}

QFuture<qint64> StockDb::saveStore(StocksCompanion row)
{
    return _db.call<&stock::saveStore>(std::move(row));
}

QFuture<QStringList> StockDb::storeUses(qint64 wid)
{
    return _db.call<&stock::storeUses>(wid);
}

QFuture<bool> StockDb::deleteStore(qint64 wid)
{
    return _db.call<&stock::deleteStore>(wid);
}

QFuture<double> StockDb::stockOf(qint64 mid)
{
    return _db.call<&stock::stockOf>(mid);
}

QFuture<double> StockDb::stockOfIn(qint64 mid, qint64 wid)
{
    return _db.call<&stock::stockOfIn>(mid, wid);
}

QFuture<StockDb::StockLevels> StockDb::stockLevels()
{
    // Answered by the cache held in _db, not by a direct call of stock::stockLevels.
    // stockLevelsIn, in contrast, goes through _db.call for its store.
    return _db._stockLevels->levels();
}

QFuture<StockDb::StockMap> StockDb::stockLevelsIn(qint64 wid)
{
    return _db.call<&stock::stockLevelsIn>(wid);
}

QFuture<StockDb::StockMap> StockDb::itemStockByStore(qint64 mid)
{
    return _db.call<&stock::itemStockByStore>(mid);
}

} // namespace tavlo::db
