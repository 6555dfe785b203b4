// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<InvoiceHead> PostingDb::saveInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines)
{
    return _db.call<&posting::postInvoice>(std::move(head), std::move(lines));
}

// Only reads. Another write can come between this answer and a later save, whereas
// saveCheckedInvoice judges and writes in one transaction.
QFuture<SaveCheckFacts> PostingDb::saveCheckFacts(SaveCheckAsk ask)
{
    return _db.call<&posting::saveCheckFacts>(std::move(ask));
}

// With numberIt the number is chosen during the save, so the caller must take iNum from the
// returned head, not from the one it passed in.
QFuture<InvoiceHead> PostingDb::saveEditedInvoice(
    InvoiceHead head, std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket)
{
    return _db.call<&posting::saveEditedInvoice>(std::move(head), std::move(lines), numberIt, heldTicket);
}

// The job calls passes within its transaction, not this function, so whatever passes captures must
// stay valid until the future has finished.
QFuture<CheckedSave> PostingDb::saveCheckedInvoice(SaveCheckAsk ask, SaveJudge passes, InvoiceHead head,
    std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket)
{
    return _db.call<&posting::saveCheckedInvoice>(
        std::move(ask), std::move(passes), std::move(head), std::move(lines), numberIt, heldTicket);
}

QFuture<qint64> PostingDb::nextInvoiceNumber(int type)
{
    return _db.call<&posting::nextInvoiceNumber>(type);
}

QFuture<std::vector<MatMove>> PostingDb::linesOf(QString guid)
{
    return _db.call<&posting::linesOf>(std::move(guid));
}

QFuture<std::optional<InvoiceHead>> PostingDb::invoiceByGuid(QString guid)
{
    return _db.call<&posting::invoiceByGuid>(std::move(guid));
}

QFuture<void> PostingDb::deleteInvoice(QString guid)
{
    return _db.call<&posting::deleteInvoice>(std::move(guid));
}

} // namespace tavlo::db
