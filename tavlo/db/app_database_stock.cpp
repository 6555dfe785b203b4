// The asynchronous forms of the stock operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_level_cache.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::mainStoreId()
{
    return call<&stock::mainStoreId>();
}

QFuture<std::vector<Store>> AppDatabase::stores()
{
    return call<&stock::stores>();
}

std::unique_ptr<QueryStream<std::vector<Store>>> AppDatabase::watchStores(QObject* receiver,
    std::function<void(const std::vector<Store>&)> onAnswer, std::function<void(std::exception_ptr)> onError)
{
    // Shares its query with stores(), so the watched list and the one-time list are built the same
    // way.
    return watch<std::vector<Store>>(_worker.get(), { QStringLiteral("tblStocks") }, receiver, &stock::stores,
        std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Store>> AppDatabase::storeById(qint64 wid)
{
    return call<&stock::storeById>(wid);
}

// Both arguments are plain ids of the same type, so swapping them compiles without a warning; the
// return store comes first.
QFuture<qint64> AppDatabase::documentStore(qint64 returnStore, qint64 bySide)
{
    return call<&stock::documentStore>(returnStore, bySide);
}

// The wid is optional: leaving it out passes std::nullopt, not store 0.
QFuture<std::vector<Store>> AppDatabase::storesWith(std::optional<qint64> wid)
{
    return call<&stock::storesWith>(wid);
}

QFuture<std::map<qint64, Store>> AppDatabase::storeMap()
{
    return call<&stock::storeMap>();
}

QFuture<qint64> AppDatabase::saveStore(StocksCompanion row)
{
    return call<&stock::saveStore>(std::move(row));
}

// Asking for the uses and deleting the store are separate jobs, so a use can appear between this
// answer and deleteStore().
QFuture<QStringList> AppDatabase::storeUses(qint64 wid)
{
    return call<&stock::storeUses>(wid);
}

QFuture<bool> AppDatabase::deleteStore(qint64 wid)
{
    return call<&stock::deleteStore>(wid);
}

QFuture<double> AppDatabase::stockOf(qint64 mid)
{
    return call<&stock::stockOf>(mid);
}

QFuture<double> AppDatabase::stockOfIn(qint64 mid, qint64 wid)
{
    return call<&stock::stockOfIn>(mid, wid);
}

QFuture<AppDatabase::StockLevels> AppDatabase::stockLevels()
{
    // The only figures here that come from the level cache. The other stock methods of this class
    // put their question to the stock code on each call, so work on the cache does not affect
    // them.
    return _stockLevels->levels();
}

QFuture<AppDatabase::StockMap> AppDatabase::stockLevelsIn(qint64 wid)
{
    return call<&stock::stockLevelsIn>(wid);
}

// Returns the same map type as stockLevelsIn(), but with the item fixed instead of the store, so
// the keys of the two maps must not be mixed.
QFuture<AppDatabase::StockMap> AppDatabase::itemStockByStore(qint64 mid)
{
    return call<&stock::itemStockByStore>(mid);
}

} // namespace tavlo::db
