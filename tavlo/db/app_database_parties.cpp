// The asynchronous forms of the ledger operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::saveParty(CustSuppCompanion row)
{
    return call<&ledger::saveParty>(std::move(row));
}

// This check and deleteParty() are separate jobs, so its answer can be out of date by the time the
// deletion runs.
QFuture<bool> AppDatabase::partyHasMovements(qint64 mid)
{
    return call<&ledger::partyHasMovements>(mid);
}

QFuture<bool> AppDatabase::deleteParty(qint64 mid)
{
    return call<&ledger::deleteParty>(mid);
}

// The answer is optional, so test it before reading the party.
QFuture<std::optional<Party>> AppDatabase::partyById(qint64 mid)
{
    return call<&ledger::partyById>(mid);
}

QFuture<std::vector<Party>> AppDatabase::allParties()
{
    return call<&ledger::allParties>();
}

std::unique_ptr<QueryStream<std::vector<Party>>> AppDatabase::watchParties(int mType, const QString& search,
    QObject* receiver, OnLedgerAnswer<std::vector<Party>> onAnswer, OnLedgerError onError)
{
    // The job captures type and search text by value, because it can run after this method has
    // returned and the caller's search string is gone. The stream is tied to tblCustSupp, the
    // table named here; a query that starts to read another table needs that one listed too.
    return watch<std::vector<Party>>(
        _worker.get(), { QStringLiteral("tblCustSupp") }, receiver,
        [mType, search](DbContext& c) { return ledger::parties(c, mType, search); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<qint64> AppDatabase::savePayMethod(EmpProfCompanion row)
{
    return call<&ledger::savePayMethod>(std::move(row));
}

// Unlike deleteParty() and deleteExpense(), this answers an int and not a bool, so compare it as a
// number.
QFuture<int> AppDatabase::deletePayMethod(qint64 natId)
{
    return call<&ledger::deletePayMethod>(natId);
}

// The filter exists only in this one-time form; watchPayMethods() takes no such flag and is wired
// to allPayMethods.
QFuture<std::vector<PayMethod>> AppDatabase::payMethods(bool activeOnly)
{
    return call<&ledger::payMethods>(activeOnly);
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> AppDatabase::watchPayMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    // The query needs nothing but the DbContext, so the ledger function is passed directly,
    // without a capturing lambda as in watchParties().
    return watch<std::vector<PayMethod>>(_worker.get(), { QStringLiteral("tblEmpProf") }, receiver,
        &ledger::allPayMethods, std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<PayMethod>> AppDatabase::defaultPayMethod()
{
    return call<&ledger::defaultPayMethod>();
}

QFuture<std::vector<PayMethod>> AppDatabase::deliveryMethods()
{
    return call<&ledger::deliveryMethods>();
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> AppDatabase::watchDeliveryMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    // Named on the same table as watchPayMethods(), since both lists come from tblEmpProf; only
    // the query differs. It is allDeliveryMethods, not the deliveryMethods behind the one-time
    // call, so do not assume that both give the same list.
    return watch<std::vector<PayMethod>>(_worker.get(), { QStringLiteral("tblEmpProf") }, receiver,
        &ledger::allDeliveryMethods, std::move(onAnswer), std::move(onError));
}

QFuture<qint64> AppDatabase::saveExpense(ExpensesCompanion row)
{
    return call<&ledger::saveExpense>(std::move(row));
}

QFuture<bool> AppDatabase::deleteExpense(qint64 expId)
{
    return call<&ledger::deleteExpense>(expId);
}

QFuture<std::vector<Expense>> AppDatabase::expensesList()
{
    return call<&ledger::expensesList>();
}

std::unique_ptr<QueryStream<std::vector<Expense>>> AppDatabase::watchExpenses(
    QObject* receiver, OnLedgerAnswer<std::vector<Expense>> onAnswer, OnLedgerError onError)
{
    // Runs the same query as expensesList(), so a change to ledger::expensesList affects the
    // one-time answer and the watched one alike.
    return watch<std::vector<Expense>>(_worker.get(), { QStringLiteral("tblExpenses") }, receiver,
        &ledger::expensesList, std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Expense>> AppDatabase::expenseById(qint64 expId)
{
    return call<&ledger::expenseById>(expId);
}

} // namespace tavlo::db
