// Currencies, their rates and the one main currency.
#include "tavlo/db/app_database.h"
#include "tavlo/db/master_save.h"

namespace tavlo::db {

namespace {

const QString kCurrencies = QStringLiteral("tblCList");
const QString kCurrenciesKey = QStringLiteral("currencies");

std::vector<Currency> allCurrencyRows(DbContext& c)
{
    return selectRows<CListTable>(c, QStringLiteral("SELECT * FROM tblCList ORDER BY CID ASC"));
}

} // namespace

QFuture<qint64> AppDatabase::saveCurrency(CListCompanion row)
{
    return _worker->run(
        [row = std::move(row)](DbContext& c) { return saveMasterRow(c, row, &CListCompanion::cid); });
}

QFuture<bool> AppDatabase::deleteCurrency(qint64 cid)
{
    return _worker->run([cid](DbContext& c) {
        const qint64 uses
            = c.scalar(QStringLiteral(
                           "SELECT (SELECT COUNT(*) FROM tblSaleInvoice WHERE CID = ?1 AND IsDelete = 0) "
                           "+ (SELECT COUNT(*) FROM tblBayInvoice WHERE CID = ?1 AND IsDelete = 0) "
                           "+ (SELECT COUNT(*) FROM tblTakePayment WHERE CID = ?1 AND IsDelete = 0) "
                           "+ (SELECT COUNT(*) FROM tblCustSupp WHERE CID = ?1 AND IsDelete = 0) AS n"),
                   { cid })
                  .toInt();
        if (uses > 0)
            return false;
        const std::optional<Currency> row = currencyById(c, cid);
        if (!row || row->isMain == 1)
            return false;
        c.execute(QStringLiteral("UPDATE tblCList SET IsDelete = 1, UpdatedAt = ? WHERE CID = ?"),
            { QDateTime::currentDateTime(), cid }, { kCurrencies });
        return true;
    });
}

std::vector<Currency> AppDatabase::currencies(DbContext& c)
{
    return selectRows<CListTable>(
        c, QStringLiteral("SELECT * FROM tblCList WHERE IsDelete = 0 ORDER BY IsMain DESC, ANa ASC"));
}

QFuture<std::vector<Currency>> AppDatabase::currencies()
{
    return _worker->run([](DbContext& c) { return currencies(c); });
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Currency>>(
        _worker.get(), { kCurrencies }, receiver, [](DbContext& c) { return currencies(c); },
        std::move(onAnswer), std::move(onError));
}

QFuture<AppDatabase::CurrencyList> AppDatabase::currenciesKeptRead()
{
    return _keep<std::vector<Currency>>(kCurrenciesKey, { kCurrencies }, [this] { return currencies(); });
}

AppDatabase::CurrencyList AppDatabase::currenciesKept()
{
    return _keptNow<std::vector<Currency>>(kCurrenciesKey, { kCurrencies });
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchCurrenciesKept(
    QObject* receiver, OnKeptAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return _keptWatch<std::vector<Currency>>(
        kCurrenciesKey, { kCurrencies }, receiver, [](DbContext& c) { return currencies(c); },
        std::move(onAnswer), std::move(onError), &AppDatabase::_sameList<Currency>);
}

QFuture<std::vector<Currency>> AppDatabase::allCurrencies()
{
    return _worker->run([](DbContext& c) { return allCurrencyRows(c); });
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchAllCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Currency>>(
        _worker.get(), { kCurrencies }, receiver, [](DbContext& c) { return allCurrencyRows(c); },
        std::move(onAnswer), std::move(onError));
}

std::optional<Currency> AppDatabase::mainCurrency(DbContext& c)
{
    const std::vector<Currency> rows = selectRows<CListTable>(
        c, QStringLiteral("SELECT * FROM tblCList WHERE IsDelete = 0 AND IsMain = 1"));
    if (rows.empty())
        return std::nullopt;
    if (rows.size() > 1)
        throw AppError(QStringLiteral("More than one live main currency in tblCList"));
    return rows.front();
}

QFuture<std::optional<Currency>> AppDatabase::mainCurrency()
{
    return _worker->run([](DbContext& c) { return mainCurrency(c); });
}

std::optional<Currency> AppDatabase::currencyById(DbContext& c, qint64 cid)
{
    return selectFirstRow<CListTable>(c, QStringLiteral("SELECT * FROM tblCList WHERE CID = ?"), { cid });
}

QFuture<std::optional<Currency>> AppDatabase::currencyById(qint64 cid)
{
    return _worker->run([cid](DbContext& c) { return currencyById(c, cid); });
}

bool AppDatabase::hasMainCurrencyData(DbContext& c)
{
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

QFuture<bool> AppDatabase::hasMainCurrencyData()
{
    return _worker->run([](DbContext& c) { return hasMainCurrencyData(c); });
}

QFuture<bool> AppDatabase::setMainCurrency(qint64 cid)
{
    return _worker->transaction([cid](DbContext& c) {
        if (hasMainCurrencyData(c))
            return false;
        const std::optional<Currency> chosen = currencyById(c, cid);
        if (!chosen || chosen->isDelete != 0)
            return false;
        if (chosen->isMain == 1)
            return true;
        // Every rate said old-main units per unit; it now says new-main units. No rounding.
        const double r = chosen->price > 0 ? chosen->price : 1.0;
        c.execute(QStringLiteral("UPDATE tblCList SET IsMain = CASE WHEN CID = ?1 THEN 1 ELSE 0 END, "
                                 "Price = CASE WHEN CID = ?1 THEN 1.0 "
                                 "ELSE (CASE WHEN Price > 0 THEN Price ELSE 1.0 END) / ?2 END, "
                                 "UpdatedAt = ?3"),
            { cid, r, QDateTime::currentDateTime() }, { kCurrencies });
        return true;
    });
}

} // namespace tavlo::db
