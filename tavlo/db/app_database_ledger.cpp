// The asynchronous forms of the ledger operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

QFuture<PartyBalanceMap> AppDatabase::partyBalances()
{
    return call<&ledger::partyBalances>();
}

QFuture<double> AppDatabase::partyBalance(qint64 mid)
{
    return call<&ledger::partyBalance>(mid);
}

// Sums debit minus credit over the statement that ends one millisecond before the date, then lets
// the ledger turn that movement into a balance. For 10:00:00.000 the statement is asked up to
// 09:59:59.999; rows of debit 100 and credit 30 pass on 70.
QFuture<double> AppDatabase::balanceBefore(qint64 mid, const QDateTime& date)
{
    return thenOn(statement(mid, date.addMSecs(-1)), this, [this, mid](const std::vector<LedgerRow>& rows) {
        double moved = 0;
        for (const LedgerRow& r : rows)
            moved += r.debit - r.credit;
        // This returns a future inside a future, which unwrap() flattens; the second call starts
        // only once the rows are there.
        return call<&ledger::balanceAfter>(mid, moved);
    }).unwrap();
}

QFuture<std::vector<LedgerRow>> AppDatabase::statement(
    qint64 mid, const QDateTime& to, std::optional<QDateTime> from, bool withCash)
{
    // All four arguments are part of the key, so statements that differ in any of them are kept
    // apart. Mind the order: the key takes to before from, the ledger call takes from before to.
    // The kept rows are shared, so each caller gets a copy.
    return _memo
        ->keep<std::vector<LedgerRow>>(ledger::statementKey(mid, to, from, withCash),
            ledger::statementTables(),
            [this, mid, to, from, withCash] { return call<&ledger::statement>(mid, from, to, withCash); })
        .then([](std::shared_ptr<const std::vector<LedgerRow>> kept) { return *kept; });
}

QFuture<std::vector<PartyDebt>> AppDatabase::debts(int mType)
{
    return call<&ledger::debts>(mType);
}

QFuture<PartyPeriods> AppDatabase::partyPeriods(const QDateTime& from, const QDateTime& to)
{
    // The key is rounded to whole days but the job receives the raw times, so ledger::partyPeriods
    // must itself work on whole days for the shared entry to be right.
    return _memo
        ->keep<PartyPeriods>(ledger::periodsKey(ledger::dayStart(from), ledger::dayEnd(to)),
            ledger::periodTables(), [this, from, to] { return call<&ledger::partyPeriods>(from, to); })
        .then([](std::shared_ptr<const PartyPeriods> kept) { return *kept; });
}

std::optional<PartyPeriods> AppDatabase::partyPeriodsKept(const QDateTime& from, const QDateTime& to)
{
    // Key and tables must stay the same as in partyPeriods(), or the answer kept there would not
    // be found here.
    const auto kept = _memo->keptNow<PartyPeriods>(
        ledger::periodsKey(ledger::dayStart(from), ledger::dayEnd(to)), ledger::periodTables());
    if (!kept)
        return std::nullopt;
    return *kept;
}

} // namespace tavlo::db
