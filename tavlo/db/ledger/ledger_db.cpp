// The asynchronous forms of the ledger operations.
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Runs the ledger functions through the database facade and hands back futures. Balances and debts
// are asked for afresh on each call, while statements and period figures go through the answer
// memo, under a key made from their arguments and a set of tables. The memo shares its answers as
// const, so callers receive a copy.
QFuture<PartyBalanceMap> LedgerDb::partyBalances()
{
    return _db.call<&ledger::partyBalances>();
}

QFuture<double> LedgerDb::partyBalance(qint64 mid)
{
    return _db.call<&ledger::partyBalance>(mid);
}

QFuture<double> LedgerDb::balanceBefore(qint64 mid, const QDateTime& date)
{
    // Stepping back one millisecond leaves out documents dated exactly at the given instant.
    // Debits of 100 and credits of 30 make 70 moved, to which balanceAfter adds the opening. That
    // second call returns its own future, hence the unwrap.
    return thenOn(statement(mid, date.addMSecs(-1)), &_db, [this, mid](const std::vector<LedgerRow>& rows) {
        double moved = 0;
        for (const LedgerRow& r : rows)
            moved += r.debit - r.credit;
        return _db.call<&ledger::balanceAfter>(mid, moved);
    }).unwrap();
}

QFuture<std::vector<LedgerRow>> LedgerDb::statement(
    qint64 mid, const QDateTime& to, std::optional<QDateTime> from, bool withCash)
{
    // The key takes `to` before `from`, while the ledger call takes `from` first.
    return _db._memo
        ->keep<std::vector<LedgerRow>>(ledger::statementKey(mid, to, from, withCash),
            ledger::statementTables(),
            [this, mid, to, from, withCash] { return _db.call<&ledger::statement>(mid, from, to, withCash); })
        .then([](std::shared_ptr<const std::vector<LedgerRow>> kept) { return *kept; });
}

QFuture<std::vector<PartyDebt>> LedgerDb::debts(int mType)
{
    return _db.call<&ledger::debts>(mType);
}

QFuture<PartyPeriods> LedgerDb::partyPeriods(const QDateTime& from, const QDateTime& to)
{
    // The key is built from whole days, so different times within the same days share one kept
    // answer.
    return _db._memo
        ->keep<PartyPeriods>(ledger::periodsKey(ledger::dayStart(from), ledger::dayEnd(to)),
            ledger::periodTables(), [this, from, to] { return _db.call<&ledger::partyPeriods>(from, to); })
        .then([](std::shared_ptr<const PartyPeriods> kept) { return *kept; });
}

std::optional<PartyPeriods> LedgerDb::partyPeriodsKept(const QDateTime& from, const QDateTime& to)
{
    // The key must be formed exactly as in partyPeriods, or its kept answers would not be found.
    const auto kept = _db._memo->keptNow<PartyPeriods>(
        ledger::periodsKey(ledger::dayStart(from), ledger::dayEnd(to)), ledger::periodTables());
    if (!kept)
        return std::nullopt;
    return *kept;
}

} // namespace tavlo::db
