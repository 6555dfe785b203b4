// The asynchronous forms of the ledger operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

namespace {

const QString kCurrencies = QStringLiteral("tblCList");
// The kept forms below share this key, so they must all keep the same type under it: the memo
// answers as if nothing were kept when the type asked for differs from the stored one.
const QString kCurrenciesKey = QStringLiteral("currencies");

} // namespace

QFuture<qint64> AppDatabase::saveCurrency(CListCompanion row)
{
    return call<&ledger::saveCurrency>(std::move(row));
}

QFuture<bool> AppDatabase::deleteCurrency(qint64 cid)
{
    return call<&ledger::deleteCurrency>(cid);
}

QFuture<std::vector<Currency>> AppDatabase::currencies()
{
    return call<&ledger::currencies>();
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Currency>>(_worker.get(), { kCurrencies }, receiver, &ledger::currencies,
        std::move(onAnswer), std::move(onError));
}

QFuture<AppDatabase::CurrencyList> AppDatabase::currenciesKeptRead()
{
    // A list kept at generation 4 is returned without a job while the generation is still 4. After
    // one more noticed write to the table it is 5, and currencies() is run again. If a write is
    // noticed during that run, the caller still gets the list but the memo does not keep it.
    return _memo->keep<std::vector<Currency>>(
        kCurrenciesKey, { kCurrencies }, [this] { return currencies(); });
}

AppDatabase::CurrencyList AppDatabase::currenciesKept()
{
    // Starts no read: the pointer is null when no current list is kept or the database is closed,
    // so a caller must test it.
    return _memo->keptNow<std::vector<Currency>>(kCurrenciesKey, { kCurrencies });
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchCurrenciesKept(
    QObject* receiver, OnKeptAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    // A kept list reaches onAnswer before this function returns, so the receiver must be ready for
    // it. The first live list is then dropped if sameList finds it equal; with nothing kept it is
    // delivered in any case.
    return _memo->keptWatch<std::vector<Currency>>(kCurrenciesKey, { kCurrencies }, receiver,
        &ledger::currencies, std::move(onAnswer), std::move(onError), &AnswerMemo::sameList<Currency>);
}

QFuture<std::vector<Currency>> AppDatabase::allCurrencies()
{
    return call<&ledger::allCurrencies>();
}

std::unique_ptr<QueryStream<std::vector<Currency>>> AppDatabase::watchAllCurrencies(
    QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Currency>>(_worker.get(), { kCurrencies }, receiver, &ledger::allCurrencies,
        std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Currency>> AppDatabase::mainCurrency()
{
    return call<&ledger::mainCurrency>();
}

QFuture<std::optional<Currency>> AppDatabase::currencyById(qint64 cid)
{
    return call<&ledger::currencyById>(cid);
}

QFuture<std::optional<Currency>> AppDatabase::firstLiveCurrency(std::vector<qint64> candidates)
{
    return call<&ledger::firstLiveCurrency>(std::move(candidates));
}

QFuture<bool> AppDatabase::hasMainCurrencyData()
{
    return call<&ledger::hasMainCurrencyData>();
}

QFuture<bool> AppDatabase::setMainCurrency(qint64 cid)
{
    return call<&ledger::setMainCurrency>(cid);
}

} // namespace tavlo::db
