// The data check's session: each member one call of the area's functions.
#include "tavlo/db/maintenance/mnt_session.h"

#include "tavlo/db/maintenance/maintenance.h"
#include "tavlo/db/stock/stock.h"

namespace tavlo::db {

// Like the other members here, this passes the held connection to the function of the same name.
// The maintenance:: qualifier is needed because the bare name would find the member itself.
QStringList MntSession::quickCheck()
{
    return maintenance::quickCheck(_c);
}

std::vector<maintenance::ItemRow> MntSession::items()
{
    return maintenance::items(_c);
}

QSet<qint64> MntSession::liveUnitIds()
{
    return maintenance::liveUnitIds(_c);
}

std::vector<maintenance::LineRow> MntSession::suspiciousLines()
{
    return maintenance::suspiciousLines(_c);
}

std::unordered_map<QString, maintenance::LineSums> MntSession::lineSums()
{
    return maintenance::lineSums(_c);
}

QSet<qint64> MntSession::livePartyIds()
{
    return maintenance::livePartyIds(_c);
}

QSet<qint64> MntSession::mainCurrencyIds()
{
    return maintenance::mainCurrencyIds(_c);
}

// fn runs inside this call, so what it captures by reference need only live until the call
// returns.
void MntSession::eachInvoice(
    MntInvoiceTable table, const std::function<void(const maintenance::InvoiceRow&)>& fn)
{
    maintenance::eachInvoice(_c, table, fn);
}

void MntSession::eachVoucher(const std::function<void(const maintenance::VoucherRow&)>& fn)
{
    maintenance::eachVoucher(_c, fn);
}

qint64 MntSession::bigPictureCount(qint64 bigLimit)
{
    return maintenance::bigPictureCount(_c, bigLimit);
}

std::optional<maintenance::ItemTexts> MntSession::itemTexts(qint64 mid)
{
    return maintenance::itemTexts(_c, mid);
}

int MntSession::writeItemNames(qint64 mid, const QString& aNa, const QString& eNa, const QDateTime& now)
{
    return maintenance::writeItemNames(_c, mid, aNa, eNa, now);
}

// Within one repair() this also sees codes written earlier in the same transaction: once item 5
// has been given "A1", asking about "A1" for item 9 answers true.
bool MntSession::codeTaken(const QString& code, qint64 mid)
{
    return maintenance::codeTaken(_c, code, mid);
}

int MntSession::writeItemCode(qint64 mid, const QString& code, const QDateTime& now)
{
    return maintenance::writeItemCode(_c, mid, code, now);
}

int MntSession::writePrice(qint64 mid, MntPriceColumn column, double value)
{
    return maintenance::writePrice(_c, mid, column, value);
}

int MntSession::writeOpeningQuantity(qint64 mid, double value)
{
    return maintenance::writeOpeningQuantity(_c, mid, value);
}

int MntSession::dropUnit(qint64 mid, int unit)
{
    return maintenance::dropUnit(_c, mid, unit);
}

int MntSession::resetScaleDigits(qint64 mid)
{
    return maintenance::resetScaleDigits(_c, mid);
}

int MntSession::deleteLine(qint64 vid)
{
    return maintenance::deleteLine(_c, vid);
}

int MntSession::writeInvoiceLTotal(MntInvoiceTable table, const QString& guid, double value)
{
    return maintenance::writeInvoiceLTotal(_c, table, guid, value);
}

int MntSession::resetInvoiceRate(const QString& guid)
{
    return maintenance::resetInvoiceRate(_c, guid);
}

int MntSession::writeVoucherLTotal(const QString& guid, double value)
{
    return maintenance::writeVoucherLTotal(_c, guid, value);
}

namespace maintenance {

// The session lives on this stack frame and holds only a reference to the connection, so step must
// not keep it. No transaction is opened here; repairs belong in repair().
void runStep(DbContext& c, std::function<void(MntSession&)> step)
{
    MntSession session(c);
    step(session);
}

// The lambda's result becomes the result of the transaction call. An exception from repairs skips
// both the reconciling and the notice.
int repair(DbContext& c, std::function<int(MntSession&)> repairs, bool reconcileOpenings)
{
    return c.transaction([&] {
        MntSession session(c);
        // Counted before the openings are reconciled: if the repairs report 3 rows, the answer
        // stays 3 whatever the reconciling changes.
        const int changed = repairs(session);
        // Comes after the repairs so that it works from the quantities they have just written.
        if (reconcileOpenings)
            stock::reconcileOpenings(c);
        // Runs even when changed is 0.
        markRepaired(c);
        return changed;
    });
}

} // namespace maintenance

} // namespace tavlo::db
