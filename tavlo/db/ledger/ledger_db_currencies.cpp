// The asynchronous forms of the ledger operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

namespace {

// Every watch and memo call in this file passes this one table name, so all of them depend on
// tblCList alone.
const QString kCurrencies = QStringLiteral("tblCList");
// The three kept forms below meet on this key: the read, the instant answer and the watch. They
// must go on using the same key and the same list type, or one would not find what another has
// kept.
const QString kCurrenciesKey = QStringLiteral("currencies");

} // namespace

QFuture<qint64> LedgerDb::saveCurrency(CListCompanion row)
{
    return _db.call<&ledger::saveCurrency>(std::move(row));
}

QFuture<bool> LedgerDb::deleteCurrency(qint64 cid)
{
    return _db.call<&ledger::deleteCurrency>(cid);
}

QFuture<std::vector<Currency>> LedgerDb::currencies()
{
    return _db.call<&ledger::currencies>();
}

std::unique_ptr<QueryStream<std::vector<Currency>>> LedgerDb::watchCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Currency>>(_db._worker.get(), { kCurrencies }, receiver, &ledger::currencies,
        std::move(onAnswer), std::move(onError));
}

QFuture<LedgerDb::CurrencyList> LedgerDb::currenciesKeptRead()
{
    // The memo gets the plain read as its loader. The lambda holds this, so the LedgerDb has to be
    // alive whenever the memo runs it.
    return _db._memo->keep<std::vector<Currency>>(
        kCurrenciesKey, { kCurrencies }, [this] { return currencies(); });
}

LedgerDb::CurrencyList LedgerDb::currenciesKept()
{
    // Answers directly instead of through a future. No loader is passed, so this call can only
    // hand out what the memo already has and cannot start a query.
    return _db._memo->keptNow<std::vector<Currency>>(kCurrenciesKey, { kCurrencies });
}

std::unique_ptr<QueryStream<std::vector<Currency>>> LedgerDb::watchCurrenciesKept(
    QObject* receiver, OnKeptAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    // Shares key and table with the two calls above, and gives the memo a list comparison along
    // with the query.
    return _db._memo->keptWatch<std::vector<Currency>>(kCurrenciesKey, { kCurrencies }, receiver,
        &ledger::currencies, std::move(onAnswer), std::move(onError), &AnswerMemo::sameList<Currency>);
}

QFuture<std::vector<Currency>> LedgerDb::allCurrencies()
{
    return _db.call<&ledger::allCurrencies>();
}

std::unique_ptr<QueryStream<std::vector<Currency>>> LedgerDb::watchAllCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    // Bypasses the memo: the full list has no kept form here and must not be mixed with the list
    // under kCurrenciesKey.
    return watch<std::vector<Currency>>(_db._worker.get(), { kCurrencies }, receiver, &ledger::allCurrencies,
        std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Currency>> LedgerDb::mainCurrency()
{
    return _db.call<&ledger::mainCurrency>();
}

QFuture<std::optional<Currency>> LedgerDb::currencyById(qint64 cid)
{
    return _db.call<&ledger::currencyById>(cid);
}

QFuture<std::optional<Currency>> LedgerDb::firstLiveCurrency(std::vector<qint64> candidates)
{
    return _db.call<&ledger::firstLiveCurrency>(std::move(candidates));
}

QFuture<bool> LedgerDb::hasMainCurrencyData()
{
    return _db.call<&ledger::hasMainCurrencyData>();
}

QFuture<bool> LedgerDb::setMainCurrency(qint64 cid)
{
    return _db.call<&ledger::setMainCurrency>(cid);
}

} // namespace tavlo::db
