// The statements of the ERP import that the typed rows do not cover.
#include "tavlo/db/erp_import/erp_import.h"

#include <algorithm>

namespace tavlo::db::erp_import {

namespace {

// Rows that refer to others go before the rows they refer to: foreign keys are on.
const char* const kWiped[] = {
    "tblMatMoves",
    "tblMatImage",
    "tblMatPrices",
    "tblTakePayment",
    "tblSaleInvoice",
    "tblBayInvoice",
    "tblMatSettlement",
    "tblTavloHeld",
    "tblTavloCountLine",
    "tblTavloCount",
    "tblMatTransfer",
    "tblMatBalance",
    "tblMats",
    "tblCustSupp",
    "tblMatCategory",
    "tblTavloSample",
};

} // namespace

void wipeForFirstImport(DbContext& c, bool retireMethods, bool retireExpenseKinds, const QDateTime& now)
{
    c.transaction([&] {
        for (const char* table : kWiped) {
            const QString name = QString::fromLatin1(table);
            c.execute(QStringLiteral("DELETE FROM ") + name, {}, { name });
        }
        if (retireMethods)
            c.execute(QStringLiteral("UPDATE tblEmpProf SET IsDelete = 1, UpdatedAt = ?"), { now },
                { QStringLiteral("tblEmpProf") });
        if (retireExpenseKinds)
            c.execute(QStringLiteral("UPDATE tblExpenses SET IsDelete = 1, UpdatedAt = ?"), { now },
                { QStringLiteral("tblExpenses") });
    });
}

qint64 highestLiveGroupOrd(DbContext& c)
{
    const SqlValue top = c.scalar(QStringLiteral("SELECT MAX(Ord) FROM tblMatCategory WHERE IsDelete = 0"));
    return top.isNull() ? 0 : std::max<qint64>(0, top.toInt());
}

} // namespace tavlo::db::erp_import
