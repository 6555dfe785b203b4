// The statements of the ERP import that the typed rows do not cover, and the preview's reads.
#include "tavlo/db/erp_import/erp_import.h"

#include "tavlo/db/schema_setup/schema_setup.h"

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

// Ten counts added up in one statement, so a single scalar answers the question. Deleted rows are
// left out where the table has IsDelete in its condition; held tickets and count drafts have no
// such condition.
const QString kOwnDataSql = QStringLiteral(
    "SELECT"
    " (SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0 AND GUID NOT IN (SELECT Guid FROM tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblCustSupp WHERE IsDelete = 0 AND GUID NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblBayInvoice WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblTakePayment WHERE IsDelete = 0 AND Guid NOT IN (SELECT Guid FROM "
    "tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblMatSettlement WHERE IsDelete = 0"
    "    AND Guid NOT IN (SELECT Guid FROM tblTavloSample))"
    " + (SELECT COUNT(*) FROM tblMatCategory WHERE IsDelete = 0 AND ENa NOT LIKE '%(sample)')"
    " + (SELECT COUNT(*) FROM tblTavloHeld)"
    " + (SELECT COUNT(*) FROM tblTavloCount)"
    " + (SELECT COUNT(*) FROM tblMatTransfer WHERE IsDelete = 0)"
    " AS n");

// Collects the first column of the result as a set, so duplicates fold into one. With `lower` the
// texts are stored in lower case, and a lookup must lower its own text too or it will miss.
QSet<QString> column(DbContext& c, const QString& sql, bool lower)
{
    const SqlRows rows = c.select(sql);
    QSet<QString> out;
    out.reserve(qsizetype(rows.size()));
    for (const SqlRow& row : rows) {
        const QString text = row.at(0).toText();
        out.insert(lower ? text.toLower() : text);
    }
    return out;
}

} // namespace

void wipeForFirstImport(DbContext& c, bool retireMethods, bool retireExpenseKinds, const QDateTime& now)
{
    // The deletes and the retiring updates belong to one transaction, so a failure part way does
    // not leave the shop half emptied.
    c.transaction([&] {
        // The order of the list is what keeps the foreign keys satisfied; a new table has to stand
        // ahead of those it refers to.
        for (const char* table : kWiped) {
            const QString name = QString::fromLatin1(table);
            c.execute(QStringLiteral("DELETE FROM ") + name, {}, { name });
        }
        // There is no WHERE, so every row is retired, and rows retired earlier get the new
        // UpdatedAt as well.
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
    // MAX over no rows is NULL, which becomes 0. A negative maximum is raised to 0 too: with live
    // groups at -5 and -3 the answer is 0.
    return top.isNull() ? 0 : std::max<qint64>(0, top.toInt());
}

bool hasOwnData(DbContext& c)
{
    return c.scalar(kOwnDataSql).toInt() > 0;
}

ErpImportFacts importFacts(DbContext& c, const QString& linkKey)
{
    ErpImportFacts facts;
    facts.storedLink = schema_setup::metaGet(c, linkKey);
    facts.ownData = hasOwnData(c);
    // Deleted items are included, so a file's item can be recognised by its GUID even when the
    // shop has removed it. The same goes for parties below.
    facts.itemGuids = column(c, QStringLiteral("SELECT GUID FROM tblMats"), true);
    // Codes come from live items only and keep their case; empty ones are left out because they
    // identify nothing.
    facts.itemCodes
        = column(c, QStringLiteral("SELECT Code FROM tblMats WHERE IsDelete = 0 AND Code <> ''"), false);
    facts.partyGuids = column(c, QStringLiteral("SELECT GUID FROM tblCustSupp"), true);
    return facts;
}

} // namespace tavlo::db::erp_import
