// The asynchronous forms of the ledger operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<qint64> LedgerDb::saveParty(CustSuppCompanion row)
{
    return _db.call<&ledger::saveParty>(std::move(row));
}

QFuture<bool> LedgerDb::partyHasMovements(qint64 mid)
{
    // Counts live invoices and vouchers only; deleted ones do not make a movement.
    return _db.call<&ledger::partyHasMovements>(mid);
}

QFuture<bool> LedgerDb::deleteParty(qint64 mid)
{
    // The future holds false when the party still has live movements; nothing is changed then.
    return _db.call<&ledger::deleteParty>(mid);
}

QFuture<std::optional<Party>> LedgerDb::partyById(qint64 mid)
{
    // Also finds a party marked deleted, unlike allParties.
    return _db.call<&ledger::partyById>(mid);
}

QFuture<std::vector<Party>> LedgerDb::allParties()
{
    return _db.call<&ledger::allParties>();
}

std::unique_ptr<QueryStream<std::vector<Party>>> LedgerDb::watchParties(int mType, const QString& search,
    QObject* receiver, OnLedgerAnswer<std::vector<Party>> onAnswer, OnLedgerError onError)
{
    // The kind and a copy of the search text travel with the lambda, since the query can run long
    // after this call has returned. A new search text needs a new watch.
    return watch<std::vector<Party>>(
        _db._worker.get(), { QStringLiteral("tblCustSupp") }, receiver,
        [mType, search](DbContext& c) { return ledger::parties(c, mType, search); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<qint64> LedgerDb::savePayMethod(EmpProfCompanion row)
{
    return _db.call<&ledger::savePayMethod>(std::move(row));
}

QFuture<int> LedgerDb::deletePayMethod(qint64 natId)
{
    // Unlike the deletes of parties and expense kinds, this one answers a row count and makes no
    // check for use.
    return _db.call<&ledger::deletePayMethod>(natId);
}

QFuture<std::vector<PayMethod>> LedgerDb::payMethods(bool activeOnly)
{
    return _db.call<&ledger::payMethods>(activeOnly);
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> LedgerDb::watchPayMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    // A watch query takes only the context, so payMethods with its flag does not fit;
    // allPayMethods fixes the flag to false and so lists inactive methods too.
    return watch<std::vector<PayMethod>>(_db._worker.get(), { QStringLiteral("tblEmpProf") }, receiver,
        &ledger::allPayMethods, std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<PayMethod>> LedgerDb::defaultPayMethod()
{
    // Holds nullopt only when there is no active method.
    return _db.call<&ledger::defaultPayMethod>();
}

QFuture<std::vector<PayMethod>> LedgerDb::deliveryMethods()
{
    return _db.call<&ledger::deliveryMethods>();
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> LedgerDb::watchDeliveryMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    // Lists inactive delivery methods too, where deliveryMethods above leaves them out.
    return watch<std::vector<PayMethod>>(_db._worker.get(), { QStringLiteral("tblEmpProf") }, receiver,
        &ledger::allDeliveryMethods, std::move(onAnswer), std::move(onError));
}

QFuture<qint64> LedgerDb::saveExpense(ExpensesCompanion row)
{
    return _db.call<&ledger::saveExpense>(std::move(row));
}

QFuture<bool> LedgerDb::deleteExpense(qint64 expId)
{
    // The future holds false when a live voucher still uses the kind.
    return _db.call<&ledger::deleteExpense>(expId);
}

QFuture<std::vector<Expense>> LedgerDb::expensesList()
{
    return _db.call<&ledger::expensesList>();
}

std::unique_ptr<QueryStream<std::vector<Expense>>> LedgerDb::watchExpenses(
    QObject* receiver, OnLedgerAnswer<std::vector<Expense>> onAnswer, OnLedgerError onError)
{
    // Runs the same query as expensesList, so the watch and the single read agree in content and
    // order.
    return watch<std::vector<Expense>>(_db._worker.get(), { QStringLiteral("tblExpenses") }, receiver,
        &ledger::expensesList, std::move(onAnswer), std::move(onError));
}

QFuture<std::optional<Expense>> LedgerDb::expenseById(qint64 expId)
{
    return _db.call<&ledger::expenseById>(expId);
}

} // namespace tavlo::db
