// The asynchronous forms of the reports operations.
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Goes through the memo rather than straight to the worker: periodSummary is called only from the
// callback handed to keep.
QFuture<PeriodSummary> ReportsDb::summary(const QDateTime& from, const QDateTime& to)
{
    // Keyed by the day bounds, as periodSummary itself widens them, so 09:15 and 17:40 of one day
    // share an answer.
    const QString key = QStringLiteral("summary|") + ledger::dayStart(from).toString() + QLatin1Char('|')
        + ledger::dayEnd(to).toString();
    // Must cover what periodSummary reads: a table newly queried there belongs here too.
    static const QSet<QString> tables { QStringLiteral("tblSaleInvoice"), QStringLiteral("tblBayInvoice"),
        QStringLiteral("tblTakePayment"), QStringLiteral("tblMatMoves"), QStringLiteral("tblMatSettlement"),
        QStringLiteral("tblCustSupp") };
    // The result is shared and const, so the caller gets a copy of its own.
    return _db._memo
        ->keep<PeriodSummary>(
            key, tables, [this, from, to] { return _db.call<&reports::periodSummary>(from, to); })
        .then([](std::shared_ptr<const PeriodSummary> s) { return *s; });
}

QFuture<TodaySummary> ReportsDb::today(const QDateTime& t)
{
    return _db.call<&reports::today>(t);
}

QFuture<std::vector<PeriodBucket>> ReportsDb::comparison(
    const QDateTime& from, const QDateTime& to, const QString& step)
{
    // Any step but "w" or "m" cuts by day.
    return _db.call<&reports::comparison>(from, to, step);
}

QFuture<std::vector<ItemProfitRow>> ReportsDb::itemProfit(const QDateTime& from, const QDateTime& to)
{
    // The times pass as given; itemProfit widens them to whole days.
    return _db.call<&reports::itemProfit>(from, to);
}

QFuture<std::vector<XCenterReportRow>> ReportsDb::xCenterReport(const QDateTime& from, const QDateTime& to)
{
    return _db.call<&reports::xCenterReport>(from, to);
}

} // namespace tavlo::db
