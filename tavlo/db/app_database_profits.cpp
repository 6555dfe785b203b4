// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<std::vector<InvoiceProfitRow>> AppDatabase::invoiceProfits(QDateTime from, QDateTime to)
{
    return call<&posting::invoiceProfits>(from, to);
}

// An absent mid is passed on as std::nullopt, so it cannot be confused with an item whose id is 0.
QFuture<StockValueMap> AppDatabase::fifoStockValue(std::optional<qint64> mid, QDateTime at)
{
    return call<&posting::fifoStockValue>(mid, at);
}

} // namespace tavlo::db
