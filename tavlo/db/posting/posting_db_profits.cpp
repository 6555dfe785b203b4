// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Only the dates of from and to count: 09:00 to 10:00 on one day covers that whole day.
QFuture<std::vector<InvoiceProfitRow>> PostingDb::invoiceProfits(QDateTime from, QDateTime to)
{
    return _db.call<&posting::invoiceProfits>(from, to);
}

// Here at is an exact moment, not widened to its day.
QFuture<StockValueMap> PostingDb::fifoStockValue(std::optional<qint64> mid, QDateTime at)
{
    return _db.call<&posting::fifoStockValue>(mid, at);
}

} // namespace tavlo::db
