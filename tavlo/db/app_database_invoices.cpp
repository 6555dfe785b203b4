// The asynchronous forms of the posting operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Head and lines are by-value parameters moved onward, so a caller that still needs its own copies
// passes them unmoved.
QFuture<InvoiceHead> AppDatabase::saveInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines)
{
    return call<&posting::postInvoice>(std::move(head), std::move(lines));
}

QFuture<SaveCheckFacts> AppDatabase::saveCheckFacts(SaveCheckAsk ask)
{
    return call<&posting::saveCheckFacts>(std::move(ask));
}

// An empty heldTicket travels as std::nullopt, so having no ticket stays distinct from ticket 0.
QFuture<InvoiceHead> AppDatabase::saveEditedInvoice(
    InvoiceHead head, std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket)
{
    return call<&posting::saveEditedInvoice>(std::move(head), std::move(lines), numberIt, heldTicket);
}

// The check and the save go out as one call, with the judge travelling beside the document. The
// judge can run after this method has returned, so it must not hold references to the caller's
// locals.
QFuture<CheckedSave> AppDatabase::saveCheckedInvoice(SaveCheckAsk ask, SaveJudge passes, InvoiceHead head,
    std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket)
{
    return call<&posting::saveCheckedInvoice>(
        std::move(ask), std::move(passes), std::move(head), std::move(lines), numberIt, heldTicket);
}

// The number is fetched in one job and the invoice saved in another, so other jobs can run between
// the two.
QFuture<qint64> AppDatabase::nextInvoiceNumber(int type)
{
    return call<&posting::nextInvoiceNumber>(type);
}

QFuture<std::vector<MatMove>> AppDatabase::linesOf(QString guid)
{
    return call<&posting::linesOf>(std::move(guid));
}

QFuture<std::optional<InvoiceHead>> AppDatabase::invoiceByGuid(QString guid)
{
    return call<&posting::invoiceByGuid>(std::move(guid));
}

QFuture<void> AppDatabase::deleteInvoice(QString guid)
{
    return call<&posting::deleteInvoice>(std::move(guid));
}

} // namespace tavlo::db
