// The asynchronous forms of the stock operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

namespace tavlo::db {

QFuture<AppDatabase::StockMap> AppDatabase::openingsIn(qint64 wid)
{
    return call<&stock::openingsIn>(wid);
}

QFuture<AppDatabase::StockMap> AppDatabase::openingsOf(qint64 mid)
{
    return call<&stock::openingsOf>(mid);
}

// The list pairs quantities with stores here and with items in setOpenings(). Both use the same
// type, so the compiler will not notice a mix-up.
QFuture<void> AppDatabase::saveOpenings(qint64 mid, QuantityList byStore)
{
    return call<&stock::saveOpenings>(mid, std::move(byStore));
}

QFuture<void> AppDatabase::setOpenings(qint64 wid, QuantityList byItem)
{
    return call<&stock::setOpenings>(wid, std::move(byItem));
}

// Without a mid, std::nullopt is passed on, which is not the same as item 0.
QFuture<void> AppDatabase::reconcileOpenings(std::optional<qint64> mid)
{
    return call<&stock::reconcileOpenings>(mid);
}

} // namespace tavlo::db
