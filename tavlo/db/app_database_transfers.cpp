// The asynchronous forms of the stock operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::transitStoreId()
{
    return call<&stock::transitStoreId>();
}

// The answer is optional, so test it before reading the transfer.
QFuture<std::optional<Transfer>> AppDatabase::transferByGuid(const QString& guid)
{
    return call<&stock::transferByGuid>(guid);
}

QFuture<std::vector<TransferLineState>> AppDatabase::transferLines(const QString& guid)
{
    return call<&stock::transferLines>(guid);
}

// A transfer needs two different stores. With 3 as both from and to, the caller gets a future that
// already holds a TransferArgumentError; nothing is thrown from the call itself, so the error must
// be handled on the future like any other.
QFuture<QString> AppDatabase::saveTransfer(TransferInput input)
{
    // The argument check comes before any database work, so it fails here and not on the worker.
    if (input.from == input.to)
        return failedFuture<QString>(
            std::make_exception_ptr(TransferArgumentError(QStringLiteral("from == to"))));
    // Moved only after the check above has read both stores.
    return call<&stock::saveTransfer>(std::move(input));
}

// The guid is taken by reference and passed as it is, while quantities and date are moved, so this
// method gives up its own copies.
QFuture<void> AppDatabase::receiveTransfer(
    const QString& guid, std::map<qint64, double> quantities, QDateTime date)
{
    return call<&stock::receiveTransfer>(guid, std::move(quantities), std::move(date));
}

QFuture<void> AppDatabase::returnTransferRest(const QString& guid, QDateTime date)
{
    return call<&stock::returnTransferRest>(guid, std::move(date));
}

QFuture<void> AppDatabase::deleteTransfer(const QString& guid)
{
    return call<&stock::deleteTransfer>(guid);
}

std::unique_ptr<QueryStream<std::vector<TransferSummary>>> AppDatabase::watchTransfers(QObject* receiver,
    std::function<void(const std::vector<TransferSummary>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // Both tables are named so that the stream is tied to the movements as well as to the
    // transfers; with tblMatTransfer alone, a change only in the movements would not count.
    return watch<std::vector<TransferSummary>>(_worker.get(),
        { QStringLiteral("tblMatTransfer"), QStringLiteral("tblMatMoves") }, receiver,
        &stock::transferSummaries, std::move(onAnswer), std::move(onError));
}

} // namespace tavlo::db
