// Generates one year of trading (sales with their lines over many items) into a database file and
// times the year's summary and item profit on it, with the query plans of the line statements.
//
//   report_gen [file] [invoices] [lines per invoice] [items]
//   (defaults: report_gen.sqlite in the temporary folder, 100000, 10, 20000)

#include "tavlo/db/app_database.h"
#include "tavlo/db/line_revenue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

using namespace tavlo::db;

namespace {

template <typename T> T wait(QFuture<T> f)
{
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

void generate(AppDatabase& db, int invoices, int linesPer, int items)
{
    wait(db.transaction([=](DbContext& c) {
        QRandomGenerator rng(20240505);
        std::vector<qint64> mids;
        mids.reserve(size_t(items));
        for (int i = 0; i < items; ++i) {
            const qint64 mid
                = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES (?, ?, ?)"),
                    { newGuid(), QStringLiteral("صنف %1").arg(i), QString::number(6280000000000LL + i) },
                    { QStringLiteral("tblMats") });
            c.execute(
                QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
                { mid, 100.0 + i % 50, 100.0 + i % 50, 150.0 + i % 70 }, { QStringLiteral("tblMatPrices") });
            mids.push_back(mid);
        }
        const QDateTime end = QDateTime::currentDateTime();
        const qint64 span = end.toSecsSinceEpoch() - end.addYears(-1).toSecsSinceEpoch();
        for (int n = 1; n <= invoices; ++n) {
            const QString guid = newGuid();
            const QDateTime date = QDateTime::fromSecsSinceEpoch(end.toSecsSinceEpoch() - rng.bounded(span));
            const int type = n % 25 == 0 ? 23 : 22;
            double total = 0;
            for (int l = 0; l < linesPer; ++l) {
                const qint64 mid = mids[size_t(rng.bounded(items))];
                const double quant = 1 + rng.bounded(5);
                const double price = 150.0 + rng.bounded(70);
                total += quant * price;
                c.execute(QStringLiteral(
                              "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                              "Price, Price1, Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    { newGuid(), guid, type, mid, l, date, quant, price, 100.0 + mid % 50,
                        type == 22 ? -1 : 1 },
                    { QStringLiteral("tblMatMoves") });
            }
            const double dis = n % 7 == 0 ? 10.0 : 0.0;
            c.execute(QStringLiteral(
                          "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, Dis, "
                          "Total, LTotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { guid, type, n, date, n % 3 == 0 ? 2 : 1, total, dis, total - dis, total - dis },
                { QStringLiteral("tblSaleInvoice") });
        }
    }));
}

void explain(AppDatabase& db, const QString& sql)
{
    const auto rows = wait(db.run([sql](DbContext& c) {
        return c.select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, { 0, 1 });
    }));
    for (const SqlRow& r : rows)
        std::printf("    %s\n", qPrintable(r.value(QStringLiteral("detail")).toText()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int invoices = args.size() > 2 ? args[2].toInt() : 100000;
    const int linesPer = args.size() > 3 ? args[3].toInt() : 10;
    const int items = args.size() > 4 ? args[4].toInt() : 20000;

    const bool fresh = !QFile::exists(file);
    AppDatabase db(file);
    QElapsedTimer t;
    if (fresh) {
        t.start();
        generate(db, invoices, linesPer, items);
        std::printf("generated %d invoices x %d lines over %d items in %.1f s\n", invoices, linesPer, items,
            t.elapsed() / 1000.0);
    }

    const QString lines
        = QStringLiteral(" FROM tblMatMoves m CROSS JOIN tblSaleInvoice h ON h.Guid = m.GUID_Mat"
                         " WHERE m.IsDelete = 0 AND h.IsDelete = 0 AND m.IType IN (22, 23)"
                         " AND h.IDate BETWEEN ?1 AND ?2");
    std::printf("plan of the line profit:\n");
    explain(db, QStringLiteral("SELECT SUM(%1) AS v").arg(lineRevenueSql("m", "h")) + lines);
    std::printf("plan of the item profit:\n");
    explain(
        db, QStringLiteral("SELECT m.MID, SUM(m.Quant) AS q") + lines + QStringLiteral(" GROUP BY m.MID"));

    wait(db.close());

    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addYears(-1);
    for (int run = 1; run <= 2; ++run) {
        // A fresh database object each run, so the memo gives nothing.
        AppDatabase timed(file);
        wait(timed.counts());
        t.start();
        const PeriodSummary s = wait(timed.summary(from, to));
        const qint64 summaryMs = t.elapsed();
        t.start();
        const auto rows = wait(timed.itemProfit(from, to));
        const qint64 profitMs = t.elapsed();
        std::printf(
            "run %d: summary %lld ms (sales %.0f, %lld invoices, profit %.0f), item profit %lld ms (%zu "
            "items)\n",
            run, qint64(summaryMs), s.sales, qint64(s.saleCount), s.grossProfit, qint64(profitMs),
            rows.size());
        wait(timed.close());
    }
    return 0;
}
