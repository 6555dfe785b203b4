// Vouchers: receipt and payment vouchers in tblTakePayment.
#include "tavlo/db/next_number.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db::posting {

qint64 saveVoucher(DbContext& c, TakePaymentsCompanion row)
{
    return c.transaction([&] {
        bool stored = false;
        if (row.pid.hasValue() || row.guid.hasValue()) {
            const std::optional<SqlRow> found = c.selectFirst(
                QStringLiteral(
                    "SELECT MAX(IsDelete) AS d, COUNT(*) AS n FROM tblTakePayment WHERE PID = ? OR Guid = ?"),
                { row.pid.toSql(), row.guid.toSql() });
            // Saving over a deleted voucher would report success for a row that stays deleted.
            if (found && found->at(0).toInt(0) == 1)
                throw DeletedDocumentError(
                    row.guid.hasValue() ? row.guid.value() : QString::number(row.pid.value()));
            stored = found && found->at(1).toInt(0) > 0;
        }
        // A new voucher numbered before another one of its type was saved would share that one's
        // number: it takes the next free number here (the stored row shows it).
        if (!stored && row.pType.hasValue() && row.pNum.hasValue()) {
            const qint64 taken = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM tblTakePayment "
                                                         "WHERE Ptype = ? AND Pnum = ? AND IsDelete = 0"),
                                      { row.pType.value(), row.pNum.value() })
                                     .toInt(0);
            if (taken > 0)
                row.pNum = nextVoucherNumber(c, int(row.pType.value()));
        }
        const double rate = row.rate.hasValue() && row.rate.value() > 0 ? row.rate.value() : 1.0;
        const double total = row.total.hasValue() ? row.total.value() : 0.0;
        row.lTotal = total * rate;
        row.updatedAt = QDateTime::currentDateTime();
        row.createdAt = Field<QDateTime>();
        row.isPost = Field<qint64>();
        return upsertRow(c, row);
    });
}

qint64 nextVoucherNumber(DbContext& c, int type)
{
    const SqlValue n
        = c.scalar(QStringLiteral("SELECT MAX(Pnum) AS n FROM tblTakePayment WHERE Ptype = ?"), { type });
    return numberAfter(n, QStringLiteral("tblTakePayment"), QStringLiteral("Pnum"));
}

std::optional<Voucher> voucherByGuid(DbContext& c, QString guid)
{
    return selectFirstRow<TakePaymentsTable>(
        c, QStringLiteral("SELECT * FROM tblTakePayment WHERE Guid = ?"), { guid });
}

void deleteVoucher(DbContext& c, QString guid)
{
    c.execute(QStringLiteral("UPDATE tblTakePayment SET IsDelete = 1, UpdatedAt = ? WHERE Guid = ?"),
        { QDateTime::currentDateTime(), guid }, { QStringLiteral("tblTakePayment") });
}

} // namespace tavlo::db::posting
