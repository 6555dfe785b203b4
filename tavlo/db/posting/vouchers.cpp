// Vouchers: receipt and payment vouchers in tblTakePayment.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db::posting {

qint64 saveVoucher(DbContext& c, TakePaymentsCompanion row)
{
    // Saving over a deleted voucher would report success for a row that stays deleted.
    if (row.pid.hasValue() || row.guid.hasValue()) {
        const SqlValue deleted
            = c.scalar(QStringLiteral("SELECT MAX(IsDelete) FROM tblTakePayment WHERE PID = ? OR Guid = ?"),
                { row.pid.toSql(), row.guid.toSql() });
        if (deleted.toInt(0) == 1)
            throw DeletedDocumentError(
                row.guid.hasValue() ? row.guid.value() : QString::number(row.pid.value()));
    }
    const double rate = row.rate.hasValue() && row.rate.value() > 0 ? row.rate.value() : 1.0;
    const double total = row.total.hasValue() ? row.total.value() : 0.0;
    row.lTotal = total * rate;
    row.updatedAt = QDateTime::currentDateTime();
    row.createdAt = Field<QDateTime>();
    row.isPost = Field<qint64>();
    return upsertRow(c, row);
}

qint64 nextVoucherNumber(DbContext& c, int type)
{
    const SqlValue n
        = c.scalar(QStringLiteral("SELECT MAX(Pnum) AS n FROM tblTakePayment WHERE Ptype = ?"), { type });
    return n.isNull() ? 1 : n.toInt() + 1;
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
