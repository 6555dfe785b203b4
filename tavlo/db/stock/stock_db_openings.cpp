// The asynchronous forms of the stock operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db {

// Passes reads, writes and reconciling of opening quantities on to the database worker.
QFuture<StockDb::StockMap> StockDb::openingsIn(qint64 wid)
{
    return _db.call<&stock::openingsIn>(wid);
}

QFuture<StockDb::StockMap> StockDb::openingsOf(qint64 mid)
{
    return _db.call<&stock::openingsOf>(mid);
}

QFuture<void> StockDb::saveOpenings(qint64 mid, QuantityList byStore)
{
    return _db.call<&stock::saveOpenings>(mid, std::move(byStore));
}

QFuture<void> StockDb::setOpenings(qint64 wid, QuantityList byItem)
{
    // The pairs here start with an item id, those of saveOpenings with a store id; both share one
    // type, so the compiler catches no mix-up.
    return _db.call<&stock::setOpenings>(wid, std::move(byItem));
}

QFuture<void> StockDb::reconcileOpenings(std::optional<qint64> mid)
{
    // An empty mid reconciles every item.
    return _db.run([mid](DbContext& c) { stock::reconcileOpenings(c, mid); });
}

} // namespace tavlo::db
