// Generates one year of trading (sales, returns and purchases with their lines over many items,
// parties, vouchers and write-offs) into a database file and times the year's summary and item
// profit on it, with the query plans of the statements they rest on.
//
//   report_gen [file] [invoices] [lines per invoice] [items]
//   (defaults: report_gen.sqlite in the temporary folder, 100000, 10, 20000)

#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/sale_lines.h"
#include "tavlo/db/schema/tables.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// Fills the tables from one job, in an order that matters: item ids and party ids come first
// because the later loops pick from them by random index. items must be at least 1 as soon as one
// line is drawn. Nothing is read back, so every total on a head is worked out here from the same
// numbers that go into its lines.
void generate(AppDatabase& db, int invoices, int linesPer, int items)
{
    wait(db.transaction([=](DbContext& c) {
        // The fixed seed repeats the same items, quantities and prices for the same arguments. The
        // GUIDs come from newGuid() and the dates count back from now, so two files still differ.
        // An added or removed draw shifts every random choice after it.
        QRandomGenerator rng(20240505);
        std::vector<qint64> mids;
        mids.reserve(size_t(items));
        for (int i = 0; i < items; ++i) {
            const qint64 mid
                = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES (?, ?, ?)"),
                    { newGuid(), QStringLiteral("صنف %1").arg(i), QString::number(6280000000000LL + i) },
                    { QStringLiteral("tblMats") });
            // Item 120 gets 120 for Price1 and Price3 (100 + 120 % 50) and 200 for Price4 (150 +
            // 120 % 70). The lines further down don't read these prices; they work out theirs from
            // the row id or at random.
            c.execute(
                QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
                { mid, 100.0 + i % 50, 100.0 + i % 50, 150.0 + i % 70 }, { QStringLiteral("tblMatPrices") });
            mids.push_back(mid);
        }
        // 300 customers and 30 suppliers, some with an opening balance.
        std::vector<qint64> customers;
        std::vector<qint64> suppliers;
        // The first 300 are MType 1 and the last 30 MType 2. Every fourth opens with 500, which
        // makes 75 customers and 8 suppliers.
        for (int i = 0; i < 330; ++i) {
            const int kind = i < 300 ? 1 : 2;
            const qint64 id = c.insert(
                QStringLiteral("INSERT INTO tblCustSupp (GUID, MType, ANa, FBalance) VALUES (?, ?, ?, ?)"),
                { newGuid(), kind, QStringLiteral("طرف %1").arg(i), i % 4 == 0 ? 500.0 : 0.0 },
                { QStringLiteral("tblCustSupp") });
            (kind == 1 ? customers : suppliers).push_back(id);
        }

        const QDateTime end = QDateTime::currentDateTime();
        // The length of the past year in seconds. bounded() leaves out its upper end, so someDate
        // gives moments later than one year ago and up to now.
        const qint64 span = end.toSecsSinceEpoch() - end.addYears(-1).toSecsSinceEpoch();
        const auto someDate
            = [&] { return QDateTime::fromSecsSinceEpoch(end.toSecsSinceEpoch() - rng.bounded(span)); };
        // A line belongs to its document only through GUID_Mat, which holds the head's Guid, and
        // it carries the head's date as its own Vdate. mode is the sign of the stock movement (-1
        // out, 1 in), while quant stays positive. cost goes into Price1, and mode is bound last,
        // out of parameter order.
        const auto addLine = [&](const QString& doc, int type, int mode, qint64 mid, int ord,
                                 const QDateTime& date, double quant, double price, double tax, double cost) {
            c.execute(
                QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                               "Price, TaxTotal, Price1, Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { newGuid(), doc, type, mid, ord, date, quant, price, tax, cost, mode },
                { QStringLiteral("tblMatMoves") });
        };

        // One invoice in twenty is a purchase, one sale in twenty-five a return; a third are on
        // account, one in seven carries a head discount, one in eleven prices with tax included.
        for (int n = 1; n <= invoices; ++n) {
            const QString guid = newGuid();
            const QDateTime date = someDate();
            const bool purchase = n % 20 == 0;
            // The purchase test wins where both match: of every 100 invoices, 20, 40, 60, 80 and
            // 100 are purchases, 25, 50 and 75 are returns and the other 92 are sales. Only sales
            // take goods out; purchases and returns bring them in.
            const int type = purchase ? 20 : (n % 25 == 0 ? 23 : 22);
            const int mode = type == 22 ? -1 : 1;
            const bool withTax = n % 11 == 0;
            double matTotal = 0;
            double taxTotal = 0;
            for (int l = 0; l < linesPer; ++l) {
                const qint64 mid = mids[size_t(rng.bounded(items))];
                const double quant = 1 + rng.bounded(5);
                // Sale prices run from 150 to 219 and costs from 100 to 149, so each sale line
                // earns something before the head discount. A purchase price equals the cost
                // stored with the line.
                const double price = purchase ? 100.0 + mid % 50 : 150.0 + rng.bounded(70);
                // Five per cent of the line, rounded to two decimals: 3 pieces at 157 make 471,
                // then 2355 / 100 = 23.55.
                const double tax = withTax ? std::round(quant * price * 5.0) / 100.0 : 0.0;
                matTotal += quant * price;
                taxTotal += tax;
                addLine(guid, type, mode, mid, l, date, quant, price, tax, 100.0 + mid % 50);
            }
            const double dis = n % 7 == 0 ? 10.0 : 0.0;
            // Included tax is recorded in TaxTotal but not added again. Invoice 77 has both tax
            // and discount: with a single line of 471 its total is 471 - 10 = 461.
            const double total = matTotal + (withTax ? 0.0 : taxTotal) - dis;
            const bool onAccount = n % 3 == 0;
            // Drawn for every invoice, though CSid stays NULL unless the invoice is on account
            // (HowBill 2).
            const qint64 party = purchase ? suppliers[size_t(rng.bounded(int(suppliers.size())))]
                                          : customers[size_t(rng.bounded(int(customers.size())))];
            // Both head tables take the same columns, so one statement serves them. The table name
            // is put in as text because SQL can't bind a name.
            c.execute(
                QStringLiteral("INSERT INTO %1 (Guid, IType, INum, IDate, HowBill, CSid, MatTotal, TaxTotal, "
                               "PrzWithTax, Dis, Total, LTotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(purchase ? QStringLiteral("tblBayInvoice") : QStringLiteral("tblSaleInvoice")),
                { guid, type, n, date, onAccount ? 2 : 1, onAccount ? SqlValue(party) : SqlValue(), matTotal,
                    taxTotal, withTax ? 1 : 0, dis, total, total },
                { purchase ? QStringLiteral("tblBayInvoice") : QStringLiteral("tblSaleInvoice") });
        }

        // Receipts from customers, payments to suppliers and expenses.
        for (int n = 1; n <= invoices / 20; ++n) {
            // Kind 0 is a receipt from a customer (Ptype 7), kind 1 a payment to a supplier and
            // kind 2 an expense, both Ptype 8. Only an expense has an ExpID, from 1 to 10, and it
            // has no party: voucher 5 is kind 2 with ExpID 6.
            const int kind = n % 3;
            const int pType = kind == 0 ? 7 : 8;
            const qint64 party = kind == 0 ? customers[size_t(rng.bounded(int(customers.size())))]
                                           : suppliers[size_t(rng.bounded(int(suppliers.size())))];
            const double amount = 50.0 + rng.bounded(2000);
            c.execute(
                QStringLiteral("INSERT INTO tblTakePayment (Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, "
                               "LTotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { newGuid(), pType, n, someDate(), kind == 2 ? SqlValue() : SqlValue(party),
                    kind == 2 ? SqlValue(1 + n % 10) : SqlValue(), amount, amount },
                { QStringLiteral("tblTakePayment") });
        }

        // Damaged goods written off now and then, three lines each.
        for (int n = 1; n <= 50; ++n) {
            const QString guid = newGuid();
            const QDateTime date = someDate();
            c.execute(QStringLiteral(
                          "INSERT INTO tblMatSettlement (Guid, SNum, SDate, SetKind) VALUES (?, ?, ?, 1)"),
                { guid, n, date }, { QStringLiteral("tblMatSettlement") });
            for (int l = 0; l < 3; ++l) {
                const qint64 mid = mids[size_t(rng.bounded(items))];
                // One piece out at price 0, with only the cost filled in, since the damage is
                // summed as Quant * Price1.
                addLine(guid, 122, -1, mid, l, date, 1, 0, 0, 100.0 + mid % 50);
            }
        }
    }));
}

// Prints SQLite's plan for a statement without running it, one line per step, from the detail
// column.
void explain(AppDatabase& db, const QString& sql)
{
    const auto rows = wait(db.run([sql](DbContext& c) {
        // The values don't matter as no row is read, only their number does: a statement with a
        // question mark must take exactly two parameters.
        const SqlArgs bounds = sql.contains(QLatin1Char('?')) ? SqlArgs { 0, 1 } : SqlArgs {};
        return c.select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, bounds);
    }));
    for (const SqlRow& r : rows)
        std::printf("    %s\n", qPrintable(r.value(QStringLiteral("detail")).toText()));
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::pinLocalZone(); // as the program does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int invoices = args.size() > 2 ? args[2].toInt() : 100000;
    const int linesPer = args.size() > 3 ? args[3].toInt() : 10;
    const int items = args.size() > 4 ? args[4].toInt() : 20000;

    // Asked before the database object exists, as opening could create the file. An existing file
    // is used as it is and the size arguments are then ignored, so delete it to generate other
    // sizes.
    const bool fresh = !QFile::exists(file);
    AppDatabase db(file);
    QElapsedTimer t;
    if (fresh) {
        t.start();
        generate(db, invoices, linesPer, items);
        std::printf("generated %d invoices x %d lines over %d items in %.1f s\n", invoices, linesPer, items,
            t.elapsed() / 1000.0);
    }

    const auto plan = [&](const char* what, const QString& sql) {
        std::printf("plan of %s:\n", what);
        explain(db, sql);
    };
    plan("the heads of a period",
        QStringLiteral("SELECT Guid, IDate, PrzWithTax, Dis, MatTotal, TaxTotal, Rate FROM tblSaleInvoice"
                       " WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2"));
    // CROSS JOIN keeps SQLite from swapping the tables, so the heads stay the outer loop and the
    // plan shows how the lines of each are found.
    plan("the lines through the heads",
        QStringLiteral("SELECT m.GUID_Mat, m.MID FROM tblSaleInvoice h CROSS JOIN tblMatMoves m"
                       " ON m.GUID_Mat = h.Guid WHERE h.IsDelete = 0 AND h.IDate BETWEEN ?1 AND ?2"
                       " AND m.IsDelete = 0 AND m.IType IN (22, 23)"));
    // No period here: the moves are read whatever their date, so this statement has no bounds.
    plan("the lines of the whole table",
        QStringLiteral("SELECT GUID_Mat, MID FROM tblMatMoves WHERE IsDelete = 0 AND IType IN (22, 23)"));
    plan("the damaged goods",
        QStringLiteral("SELECT SUM(m.Quant * m.Price1) AS v FROM tblMatSettlement t CROSS JOIN tblMatMoves m "
                       "ON m.GUID_Mat = t.Guid WHERE t.SetKind = 1 AND t.IsDelete = 0 AND m.IsDelete = 0 "
                       "AND m.Vdate BETWEEN ?1 AND ?2"));

    // Counted from now and not from when the file was made: with a file 30 days old, the newest 30
    // days are empty.
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addYears(-1);

    // Both ways of finding the sale lines over periods of growing length, to place the point from
    // which one pass over every move beats a search per head.
    std::printf("sale lines by route (ms, through the heads / whole table):\n");
    for (const int days : { 1, 7, 30, 60, 91, 122, 183, 365 }) {
        const QDateTime start = to.addDays(-days);
        const auto time = [&](SaleLineRoute route) {
            return wait(db.run([=](DbContext& c) {
                // The clock starts inside the job, so waiting for the job's turn isn't counted.
                // Summing the profit makes each line's figures be worked out; the sum itself is
                // dropped.
                QElapsedTimer lap;
                lap.start();
                double profit = 0;
                forEachSaleLine(
                    c, start, to, [&](const SaleLine& l) { profit += l.profit(); }, route);
                return lap.elapsed();
            }));
        };
        const qint64 through = time(SaleLineRoute::ThroughHeads);
        const qint64 whole = time(SaleLineRoute::WholeTable);
        std::printf("    %3d days: %5lld / %5lld\n", days, qint64(through), qint64(whole));
    }

    wait(db.close());

    const QDateTime day = to.addDays(-100);
    const auto ms = [](QElapsedTimer& t) { return qint64(t.elapsed()); };
    constexpr int kRuns = 5;
    std::vector<qint64> summaries;
    std::vector<qint64> profits;
    for (int run = 1; run <= kRuns; ++run) {
        // A fresh database object each run, as after a start of the program: the memo gives
        // nothing and SQLite's page cache is empty.
        AppDatabase timed(file);
        // A first query before the clock starts keeps the work it sets off out of the summary's
        // time.
        wait(timed.counts());
        t.start();
        const PeriodSummary s = wait(timed.reports().summary(from, to));
        summaries.push_back(ms(t));
        t.start();
        // Runs on the same object right after the summary, so it may find pages already read.
        // Changing the order of these reports changes what their times mean.
        const auto rows = wait(timed.reports().itemProfit(from, to));
        profits.push_back(ms(t));
        t.start();
        const PeriodSummary d = wait(timed.reports().summary(day, day));
        const qint64 dayMs = ms(t);
        t.start();
        const auto months = wait(timed.reports().comparison(from, to, QStringLiteral("m")));
        const qint64 monthsMs = ms(t);
        t.start();
        const auto stock = wait(timed.reports().inventoryReport(from, to, 0, std::nullopt, 1, std::nullopt));
        const qint64 stockMs = ms(t);
        std::printf("run %d: year summary %lld ms (sales %.0f, %lld invoices, profit %.0f); year item profit "
                    "%lld ms (%zu items); one day's summary %lld ms (%lld invoices); comparison by month "
                    "%lld ms (%zu buckets); inventory %lld ms (%zu items)\n",
            run, summaries.back(), s.sales, qint64(s.saleCount), s.grossProfit, profits.back(), rows.size(),
            dayMs, qint64(d.saleCount), monthsMs, months.size(), stockMs, stock.size());
        wait(timed.close());
    }
    // Takes a copy, so sorting leaves the runs in order. With 5 runs it gives the third smallest;
    // an even number would give the upper of the middle two. The list must not be empty.
    const auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("median of %d runs: year summary %lld ms, year item profit %lld ms\n", kRuns,
        median(summaries), median(profits));
    return 0;
}
