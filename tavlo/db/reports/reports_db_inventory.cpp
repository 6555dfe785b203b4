// The asynchronous forms of the reports operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<std::vector<InventoryRow>> ReportsDb::inventoryReport(const QDateTime& from, const QDateTime& to,
    qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid)
{
    // With a store, quantities and openings are that store's, while the FIFO unit value stays
    // item-wide; without one, openings come from the item's fBalance.
    return _db.call<&reports::inventoryReport>(from, to, group, mid, priceType, wid);
}

QFuture<StockMoveList> ReportsDb::stockMovements(
    const QDateTime& from, const QDateTime& to, std::optional<qint64> mid, std::optional<qint64> wid)
{
    // A move whose item has no row in tblMats is not listed.
    return _db.call<&reports::stockMovements>(from, to, mid, wid);
}

} // namespace tavlo::db
