// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> PostingDb::holdInvoice(int type, QString label, QString json)
{
    // Both strings are parameters by value, so they can be moved into a call that may run after
    // this function has returned.
    return _db.call<&posting::holdInvoice>(type, std::move(label), std::move(json));
}

// A missing label (nullopt) and an empty one reach posting::updateHeld as different values.
QFuture<void> PostingDb::updateHeld(qint64 hid, QString json, std::optional<QString> label)
{
    return _db.call<&posting::updateHeld>(hid, std::move(json), std::move(label));
}

QFuture<std::optional<HeldInvoice>> PostingDb::heldById(qint64 hid)
{
    return _db.call<&posting::heldById>(hid);
}

QFuture<void> PostingDb::deleteHeld(qint64 hid)
{
    return _db.call<&posting::deleteHeld>(hid);
}

// A notice for tblTavloHeld reruns the query even when the write touched only another type, so
// onAnswer may get an unchanged list. A failed run goes to onError, or is dropped when that is
// empty; the next notice tries again.
std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> PostingDb::watchHeld(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<HeldInvoice>>(
        _db._worker.get(), { QStringLiteral("tblTavloHeld") }, receiver,
        [type](DbContext& c) { return posting::heldNewestFirst(c, type); }, std::move(onAnswer),
        std::move(onError));
}

std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> PostingDb::watchTickets(int type, QObject* receiver,
    std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The same table and rerun rules as in watchHeld; only the query differs.
    return watch<std::vector<HeldInvoice>>(
        _db._worker.get(), { QStringLiteral("tblTavloHeld") }, receiver,
        [type](DbContext& c) { return posting::heldInOrder(c, type); }, std::move(onAnswer),
        std::move(onError));
}

// Works on the given text at once, in the calling thread, without a DbContext or a future.
std::vector<qint64> PostingDb::heldItemIds(const QString& json)
{
    return posting::heldItemIds(json);
}

} // namespace tavlo::db
