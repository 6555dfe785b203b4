// Currencies, their rates and the one main currency.
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/master_save.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db::ledger {

namespace {

// Reads and changes the rows of tblCList on the caller's connection. Deletes are logical: a
// deleted row leaves currencies() and mainCurrency(), but currencyById and allCurrencies still
// return it. Price is a rate relative to the one live row with IsMain = 1, so deleteCurrency
// refuses that row, and setMainCurrency moves the flag and rewrites the rates in a single
// statement. Both look for dependent rows in other tables before they write.
const QString kCurrencies = QStringLiteral("tblCList");
const QString kCurrenciesKey = QStringLiteral("currencies");

std::vector<Currency> allCurrencyRows(DbContext& c)
{
    return selectRows<CListTable>(c, QStringLiteral("SELECT * FROM tblCList ORDER BY CID ASC"));
}

} // namespace

qint64 saveCurrency(DbContext& c, CListCompanion row)
{
    return saveMasterRow(c, row, &CListCompanion::cid);
}

bool deleteCurrency(DbContext& c, qint64 cid)
{
    // Only live rows count as uses, so a currency named by deleted documents alone can still go.
    // The single bound cid serves all four counts through ?1.
    const qint64 uses
        = c.scalar(
               QStringLiteral("SELECT (SELECT COUNT(*) FROM tblSaleInvoice WHERE CID = ?1 AND IsDelete = 0) "
                              "+ (SELECT COUNT(*) FROM tblBayInvoice WHERE CID = ?1 AND IsDelete = 0) "
                              "+ (SELECT COUNT(*) FROM tblTakePayment WHERE CID = ?1 AND IsDelete = 0) "
                              "+ (SELECT COUNT(*) FROM tblCustSupp WHERE CID = ?1 AND IsDelete = 0) AS n"),
               { cid })
              .toInt();
    if (uses > 0)
        return false;
    const std::optional<Currency> row = currencyById(c, cid);
    // False covers a missing row and the main currency as well as one in use; the caller can't
    // tell them apart.
    if (!row || row->isMain == 1)
        return false;
    c.execute(QStringLiteral("UPDATE tblCList SET IsDelete = 1, UpdatedAt = ? WHERE CID = ?"),
        { QDateTime::currentDateTime(), cid }, { kCurrencies });
    return true;
}

std::vector<Currency> currencies(DbContext& c)
{
    return selectRows<CListTable>(
        c, QStringLiteral("SELECT * FROM tblCList WHERE IsDelete = 0 ORDER BY IsMain DESC, ANa ASC"));
}

std::vector<Currency> allCurrencies(DbContext& c)
{
    return allCurrencyRows(c);
}

std::optional<Currency> mainCurrency(DbContext& c)
{
    // Reads every match instead of the first, so that a second main row is noticed rather than one
    // being picked by chance.
    const std::vector<Currency> rows = selectRows<CListTable>(
        c, QStringLiteral("SELECT * FROM tblCList WHERE IsDelete = 0 AND IsMain = 1"));
    if (rows.empty())
        return std::nullopt;
    if (rows.size() > 1)
        throw AppError(QStringLiteral("More than one live main currency in tblCList"));
    return rows.front();
}

std::optional<Currency> currencyById(DbContext& c, qint64 cid)
{
    return selectFirstRow<CListTable>(c, QStringLiteral("SELECT * FROM tblCList WHERE CID = ?"), { cid });
}

std::optional<Currency> firstLiveCurrency(DbContext& c, const std::vector<qint64>& candidates)
{
    // The order of the ids is their priority: for {7, 3} with 7 deleted and 3 live the answer is
    // 3. An empty list goes straight to the main currency, which may be absent too.
    for (qint64 cid : candidates) {
        std::optional<Currency> row = currencyById(c, cid);
        if (row && row->isDelete == 0)
            return row;
    }
    return mainCurrency(c);
}

bool hasMainCurrencyData(DbContext& c)
{
    // A price counts only while its material is live, and a party only with a non-zero opening or
    // limit. NULL amounts don't count, as NULL <> 0 is not true in SQL.
    return c.scalar(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblMatMoves WHERE IsDelete = 0) "
                               "OR EXISTS (SELECT 1 FROM tblSaleInvoice WHERE IsDelete = 0) "
                               "OR EXISTS (SELECT 1 FROM tblBayInvoice WHERE IsDelete = 0) "
                               "OR EXISTS (SELECT 1 FROM tblTakePayment WHERE IsDelete = 0) "
                               "OR EXISTS (SELECT 1 FROM tblMatPrices p JOIN tblMats m ON m.MID = p.MID "
                               "WHERE m.IsDelete = 0 AND (p.Price1 <> 0 OR p.Price3 <> 0 OR p.Price4 <> 0 "
                               "OR p.PriceU1 <> 0 OR p.PriceU2 <> 0)) "
                               "OR EXISTS (SELECT 1 FROM tblCustSupp WHERE IsDelete = 0 "
                               "AND (FBalance <> 0 OR MaxBalance <> 0)) AS x"))
               .toInt()
        != 0;
}

bool setMainCurrency(DbContext& c, qint64 cid)
{
    // The check and the update share one transaction, so the decision and the new rates belong to
    // the same state of the data. This check comes first, so even the current main currency gets
    // false once data exists.
    return c.transaction([&] {
        if (hasMainCurrencyData(c))
            return false;
        const std::optional<Currency> chosen = currencyById(c, cid);
        if (!chosen || chosen->isDelete != 0)
            return false;
        if (chosen->isMain == 1)
            return true;
        // Every rate said old-main units per unit; it now says new-main units. No rounding.
        const double r = chosen->price > 0 ? chosen->price : 1.0;
        // With a chosen rate of 4, the chosen row becomes 1.0, the old main goes from 1.0 to 0.25
        // and a rate of 2 becomes 0.5. The right-hand sides read the values from before the
        // update. There is no WHERE, so deleted rows are re-based too.
        c.execute(QStringLiteral("UPDATE tblCList SET IsMain = CASE WHEN CID = ?1 THEN 1 ELSE 0 END, "
                                 "Price = CASE WHEN CID = ?1 THEN 1.0 "
                                 "ELSE (CASE WHEN Price > 0 THEN Price ELSE 1.0 END) / ?2 END, "
                                 "UpdatedAt = ?3"),
            { cid, r, QDateTime::currentDateTime() }, { kCurrencies });
        return true;
    });
}

} // namespace tavlo::db::ledger
