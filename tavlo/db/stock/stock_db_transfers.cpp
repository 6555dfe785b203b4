// The asynchronous forms of the stock operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db {

// Passes transfer work to the database worker, from saving through receiving or returning to
// deletion, and offers a watched list of summaries. A transfer is named by its Guid, which saving
// returns and the later steps take.
QFuture<qint64> StockDb::transitStoreId()
{
    return _db.call<&stock::transitStoreId>();
}

QFuture<std::optional<Transfer>> StockDb::transferByGuid(const QString& guid)
{
    return _db.call<&stock::transferByGuid>(guid);
}

QFuture<std::vector<TransferLineState>> StockDb::transferLines(const QString& guid)
{
    return _db.call<&stock::transferLines>(guid);
}

QFuture<QString> StockDb::saveTransfer(TransferInput input)
{
    // The argument check comes before any database work, so it fails here and not on the worker.
    if (input.from == input.to)
        return failedFuture<QString>(
            std::make_exception_ptr(TransferArgumentError(QStringLiteral("from == to"))));
    // Checks that need the stored transfer are left to the worker. Their errors reach the caller
    // through the future, as the one above does, not as a throw from this call.
    return _db.call<&stock::saveTransfer>(std::move(input));
}

QFuture<void> StockDb::receiveTransfer(
    const QString& guid, std::map<qint64, double> quantities, QDateTime date)
{
    // The quantities go on uncut, since a line's open rest is known only from the database.
    return _db.call<&stock::receiveTransfer>(guid, std::move(quantities), std::move(date));
}

QFuture<void> StockDb::returnTransferRest(const QString& guid, QDateTime date)
{
    return _db.call<&stock::returnTransferRest>(guid, std::move(date));
}

QFuture<void> StockDb::deleteTransfer(const QString& guid)
{
    return _db.call<&stock::deleteTransfer>(guid);
}

std::unique_ptr<QueryStream<std::vector<TransferSummary>>> StockDb::watchTransfers(QObject* receiver,
    std::function<void(const std::vector<TransferSummary>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // Receipts and returns are kept as moves, so the moves table is watched too.
    return watch<std::vector<TransferSummary>>(_db._worker.get(),
        { QStringLiteral("tblMatTransfer"), QStringLiteral("tblMatMoves") }, receiver,
        &stock::transferSummaries, std::move(onAnswer), std::move(onError));
}

} // namespace tavlo::db
