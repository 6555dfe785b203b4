// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::holdInvoice(int type, QString label, QString json)
{
    // The label and the JSON move into the job, so they stay valid until the worker has run it.
    return call<&posting::holdInvoice>(type, std::move(label), std::move(json));
}

QFuture<void> AppDatabase::updateHeld(qint64 hid, QString json, std::optional<QString> label)
{
    return call<&posting::updateHeld>(hid, std::move(json), std::move(label));
}

QFuture<std::optional<HeldInvoice>> AppDatabase::heldById(qint64 hid)
{
    return call<&posting::heldById>(hid);
}

QFuture<void> AppDatabase::deleteHeld(qint64 hid)
{
    return call<&posting::deleteHeld>(hid);
}

std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> AppDatabase::watchHeld(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // This stream and watchTickets follow the same table and differ only in the query they run.
    // The type is captured because the query receives just a DbContext; a write to a held row of
    // another type still re-runs both.
    return watch<std::vector<HeldInvoice>>(
        _worker.get(), { QStringLiteral("tblTavloHeld") }, receiver,
        [type](DbContext& c) { return posting::heldNewestFirst(c, type); }, std::move(onAnswer),
        std::move(onError));
}

std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> AppDatabase::watchTickets(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<HeldInvoice>>(
        _worker.get(), { QStringLiteral("tblTavloHeld") }, receiver,
        [type](DbContext& c) { return posting::heldInOrder(c, type); }, std::move(onAnswer),
        std::move(onError));
}

std::vector<qint64> AppDatabase::heldItemIds(const QString& json)
{
    // Unlike its neighbours this returns the result directly: it needs no DbContext, so it queues
    // no job and runs on the caller's thread.
    return posting::heldItemIds(json);
}

} // namespace tavlo::db
