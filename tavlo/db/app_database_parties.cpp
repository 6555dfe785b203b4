// Parties, pay and delivery methods, expense kinds.
#include "tavlo/db/app_database.h"
#include "tavlo/db/master_save.h"

namespace tavlo::db {

namespace {

const QString kParties = QStringLiteral("tblCustSupp");
const QString kMethods = QStringLiteral("tblEmpProf");
const QString kExpenses = QStringLiteral("tblExpenses");

constexpr int kCashBox = 37;
constexpr int kDelivery = 50;

// Marks one row deleted; the row stays for the documents that name it.
void markDeleted(DbContext& c, const QString& table, const QString& key, qint64 id)
{
    c.execute(QStringLiteral("UPDATE %1 SET IsDelete = 1, UpdatedAt = ? WHERE %2 = ?").arg(table, key),
        { QDateTime::currentDateTime(), id }, { table });
}

std::vector<Party> partiesOf(DbContext& c, int mType, const QString& search)
{
    const QString text = search.trimmed();
    if (text.isEmpty())
        return selectRows<CustSuppTable>(c,
            QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 AND MType = ? ORDER BY ANa ASC"),
            { mType });
    // The text is bound, never pasted: its % and _ act as wildcards and nothing else.
    return selectRows<CustSuppTable>(c,
        QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 AND MType = ?1 "
                       "AND (ANa LIKE ?2 OR ENa LIKE ?2 OR Tel LIKE ?2) ORDER BY ANa ASC"),
        { mType, QStringLiteral("%") + text + QStringLiteral("%") });
}

std::vector<PayMethod> methodsWhere(DbContext& c, const QString& where, const SqlArgs& args = {})
{
    return selectRows<EmpProfTable>(c,
        QStringLiteral("SELECT * FROM tblEmpProf WHERE ") + where + QStringLiteral(" ORDER BY NatID ASC"),
        args);
}

} // namespace

// ---- Parties

qint64 AppDatabase::saveParty(DbContext& c, CustSuppCompanion row)
{
    return saveMasterRow(c, std::move(row), &CustSuppCompanion::mid);
}

QFuture<qint64> AppDatabase::saveParty(CustSuppCompanion row)
{
    return _worker->run([row = std::move(row)](DbContext& c) { return saveParty(c, row); });
}

bool AppDatabase::partyHasMovements(DbContext& c, qint64 mid)
{
    return c.scalar(QStringLiteral(
                        "SELECT (SELECT COUNT(*) FROM tblSaleInvoice WHERE CSid = ?1 AND IsDelete = 0) "
                        "+ (SELECT COUNT(*) FROM tblBayInvoice WHERE CSid = ?1 AND IsDelete = 0) "
                        "+ (SELECT COUNT(*) FROM tblTakePayment WHERE CSid = ?1 AND IsDelete = 0) AS n"),
                { mid })
               .toInt()
        > 0;
}

QFuture<bool> AppDatabase::partyHasMovements(qint64 mid)
{
    return _worker->run([mid](DbContext& c) { return partyHasMovements(c, mid); });
}

QFuture<bool> AppDatabase::deleteParty(qint64 mid)
{
    return _worker->run([mid](DbContext& c) {
        if (partyHasMovements(c, mid))
            return false;
        markDeleted(c, kParties, QStringLiteral("MID"), mid);
        return true;
    });
}

std::optional<Party> AppDatabase::partyById(DbContext& c, qint64 mid)
{
    return selectFirstRow<CustSuppTable>(
        c, QStringLiteral("SELECT * FROM tblCustSupp WHERE MID = ?"), { mid });
}

QFuture<std::optional<Party>> AppDatabase::partyById(qint64 mid)
{
    return _worker->run([mid](DbContext& c) { return partyById(c, mid); });
}

std::vector<Party> AppDatabase::allParties(DbContext& c)
{
    return selectRows<CustSuppTable>(
        c, QStringLiteral("SELECT * FROM tblCustSupp WHERE IsDelete = 0 ORDER BY ANa ASC"));
}

QFuture<std::vector<Party>> AppDatabase::allParties()
{
    return _worker->run([](DbContext& c) { return allParties(c); });
}

std::unique_ptr<QueryStream<std::vector<Party>>> AppDatabase::watchParties(int mType, const QString& search,
    QObject* receiver, OnLedgerAnswer<std::vector<Party>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Party>>(
        _worker.get(), { kParties }, receiver,
        [mType, search](DbContext& c) { return partiesOf(c, mType, search); }, std::move(onAnswer),
        std::move(onError));
}

// ---- Pay and delivery methods

QFuture<qint64> AppDatabase::savePayMethod(EmpProfCompanion row)
{
    return _worker->run(
        [row = std::move(row)](DbContext& c) { return saveMasterRow(c, row, &EmpProfCompanion::natId); });
}

QFuture<int> AppDatabase::deletePayMethod(qint64 natId)
{
    return _worker->run([natId](DbContext& c) {
        return c.execute(QStringLiteral("UPDATE tblEmpProf SET IsDelete = 1, UpdatedAt = ? WHERE NatID = ?"),
            { QDateTime::currentDateTime(), natId }, { kMethods });
    });
}

std::vector<PayMethod> AppDatabase::payMethods(DbContext& c, bool activeOnly)
{
    return methodsWhere(
        c, activeOnly ? QStringLiteral("IsDelete = 0 AND IsActive = 1") : QStringLiteral("IsDelete = 0"));
}

QFuture<std::vector<PayMethod>> AppDatabase::payMethods(bool activeOnly)
{
    return _worker->run([activeOnly](DbContext& c) { return payMethods(c, activeOnly); });
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> AppDatabase::watchPayMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<PayMethod>>(
        _worker.get(), { kMethods }, receiver, [](DbContext& c) { return payMethods(c, false); },
        std::move(onAnswer), std::move(onError));
}

std::optional<PayMethod> AppDatabase::defaultPayMethod(DbContext& c)
{
    const std::vector<PayMethod> active = payMethods(c, true);
    for (const PayMethod& m : active) {
        if (m.tp == kCashBox)
            return m;
    }
    if (active.empty())
        return std::nullopt;
    return active.front();
}

QFuture<std::optional<PayMethod>> AppDatabase::defaultPayMethod()
{
    return _worker->run([](DbContext& c) { return defaultPayMethod(c); });
}

QFuture<std::vector<PayMethod>> AppDatabase::deliveryMethods()
{
    return _worker->run([](DbContext& c) {
        return methodsWhere(c, QStringLiteral("IsDelete = 0 AND IsActive = 1 AND Tp = ?"), { kDelivery });
    });
}

std::unique_ptr<QueryStream<std::vector<PayMethod>>> AppDatabase::watchDeliveryMethods(
    QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<PayMethod>>(
        _worker.get(), { kMethods }, receiver,
        [](DbContext& c) {
            return methodsWhere(c, QStringLiteral("IsDelete = 0 AND Tp = ?"), { kDelivery });
        },
        std::move(onAnswer), std::move(onError));
}

// ---- Expense kinds

QFuture<qint64> AppDatabase::saveExpense(ExpensesCompanion row)
{
    return _worker->run(
        [row = std::move(row)](DbContext& c) { return saveMasterRow(c, row, &ExpensesCompanion::expId); });
}

QFuture<bool> AppDatabase::deleteExpense(qint64 expId)
{
    return _worker->run([expId](DbContext& c) {
        const qint64 uses = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM tblTakePayment "
                                                    "WHERE ExpID = ? AND IsDelete = 0"),
                                 { expId })
                                .toInt();
        if (uses > 0)
            return false;
        markDeleted(c, kExpenses, QStringLiteral("ExpID"), expId);
        return true;
    });
}

std::vector<Expense> AppDatabase::expensesList(DbContext& c)
{
    return selectRows<ExpensesTable>(
        c, QStringLiteral("SELECT * FROM tblExpenses WHERE IsDelete = 0 ORDER BY ExpID ASC"));
}

QFuture<std::vector<Expense>> AppDatabase::expensesList()
{
    return _worker->run([](DbContext& c) { return expensesList(c); });
}

std::unique_ptr<QueryStream<std::vector<Expense>>> AppDatabase::watchExpenses(
    QObject* receiver, OnLedgerAnswer<std::vector<Expense>> onAnswer, OnLedgerError onError)
{
    return watch<std::vector<Expense>>(
        _worker.get(), { kExpenses }, receiver, [](DbContext& c) { return expensesList(c); },
        std::move(onAnswer), std::move(onError));
}

std::optional<Expense> AppDatabase::expenseById(DbContext& c, qint64 expId)
{
    return selectFirstRow<ExpensesTable>(
        c, QStringLiteral("SELECT * FROM tblExpenses WHERE ExpID = ?"), { expId });
}

QFuture<std::optional<Expense>> AppDatabase::expenseById(qint64 expId)
{
    return _worker->run([expId](DbContext& c) { return expenseById(c, expId); });
}

} // namespace tavlo::db
