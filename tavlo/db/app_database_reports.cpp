// The asynchronous forms of the reports operations.
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/samples/samples.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db {

// Keeps the answer in the memo under a key of whole days, so ranges starting at 09:15 and at 14:00
// on the same day share one entry. The job gets the raw times, so periodSummary must round them in
// the same way.
QFuture<PeriodSummary> AppDatabase::summary(const QDateTime& from, const QDateTime& to)
{
    // The prefix keeps this entry apart from others in the same memo, such as the ledger's
    // statements and periods.
    const QString key = QStringLiteral("summary|") + ledger::dayStart(from).toString() + QLatin1Char('|')
        + ledger::dayEnd(to).toString();
    // A table that periodSummary starts to read has to be added here, since the kept answer is
    // tied to these names only.
    static const QSet<QString> tables { QStringLiteral("tblSaleInvoice"), QStringLiteral("tblBayInvoice"),
        QStringLiteral("tblTakePayment"), QStringLiteral("tblMatMoves"), QStringLiteral("tblMatSettlement"),
        QStringLiteral("tblCustSupp") };
    return _memo
        ->keep<PeriodSummary>(
            key, tables, [this, from, to] { return call<&reports::periodSummary>(from, to); })
        .then([](std::shared_ptr<const PeriodSummary> s) { return *s; });
}

// Not kept in the memo: every call goes to the reports code.
QFuture<TodaySummary> AppDatabase::today(const QDateTime& t)
{
    return call<&reports::today>(t);
}

QFuture<std::vector<PeriodBucket>> AppDatabase::comparison(
    const QDateTime& from, const QDateTime& to, const QString& step)
{
    return call<&reports::comparison>(from, to, step);
}

QFuture<std::vector<ItemProfitRow>> AppDatabase::itemProfit(const QDateTime& from, const QDateTime& to)
{
    return call<&reports::itemProfit>(from, to);
}

QFuture<std::vector<XCenterReportRow>> AppDatabase::xCenterReport(const QDateTime& from, const QDateTime& to)
{
    return call<&reports::xCenterReport>(from, to);
}

QFuture<void> AppDatabase::markSamples(QStringList guids)
{
    return call<&reports::markSamples>(std::move(guids));
}

QFuture<SampleUnits> AppDatabase::sampleUnits()
{
    return call<&samples::units>();
}

// The units are an argument, so sampleUnits() has to finish first. The time is also given by the
// caller and not read from the clock here.
QFuture<QStringList> AppDatabase::writeSampleDocuments(SampleUnits units, QDateTime now)
{
    return call<&samples::writeDocuments>(units, std::move(now));
}

} // namespace tavlo::db
