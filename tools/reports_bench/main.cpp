// Times the list reports, the movements, the inventory and the invoice profits on a big shop: the
// generated year of report_gen (100,000 invoices of 10 lines over 20,000 items). For each report:
// its query alone on the worker over the whole year, with the longest the UI thread went without
// handling events meanwhile (a 2 ms tick counts the gaps), beside a raw SQLite floor (one plain
// statement stepping over the same rows, no objects made); then the inventory page of the whole
// year opened until its grid holds the rows and has painted.
//
//   reports_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// With TAVLO_REPORTS_DUMP set to a file name it also writes every figure of the year's item
// profit, stock movements, summary and monthly comparison there, numbers in hexadecimal floating
// point, so that two builds can be compared byte for byte.
//
// Run report_gen first to make the file. Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/invoice_profit.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/reports/inventory_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> query;
    std::vector<double> gap;
    std::vector<double> floor;
    size_t rows = 0;
};

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worstOf(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

// Waits for the future in the event loop and gives the longest gap between ticks meanwhile.
template <typename T> std::pair<T, double> waitTicking(QFuture<T> future)
{
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msOf(sinceTick));
        sinceTick.restart();
    });
    sinceTick.start();
    tick.start();
    T value = wait(std::move(future));
    tick.stop();
    return { std::move(value), std::max(longest, msOf(sinceTick)) };
}

template <typename T> QFuture<size_t> sized(QFuture<std::vector<T>> future)
{
    return future.then([](std::vector<T> rows) { return size_t(rows.size()); });
}

// Steps over every row of one statement with the bounds bound as ?1 and ?2; gives the rows.
size_t rawRows(sqlite3* raw, const char* sql, qint64 from, qint64 to)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "reports_bench: %s\n", sqlite3_errmsg(raw));
        return 0;
    }
    if (sqlite3_bind_parameter_count(st) >= 2) {
        sqlite3_bind_int64(st, 1, from);
        sqlite3_bind_int64(st, 2, to);
    }
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_value(st, c);
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// Every figure the reports give for the year, exactly.
void dumpFigures(const QString& file, const QString& out, const QDateTime& from, const QDateTime& to)
{
    std::FILE* f = std::fopen(qPrintable(out), "w");
    if (!f) {
        std::fprintf(stderr, "reports_bench: cannot write %s\n", qPrintable(out));
        return;
    }
    AppDatabase database(file);
    wait(probeOpen(database));
    for (const ItemProfitRow& r : wait(database.itemProfit(from, to)))
        std::fprintf(f, "profit %lld %a %a %a\n", qint64(r.item.mid), r.quantity, r.revenue, r.cost);
    for (const StockMoveRow& r : wait(database.stockMovements(from, to, std::nullopt, std::nullopt)))
        std::fprintf(f, "move %lld %d %s %a %lld\n", qint64(r.date.toSecsSinceEpoch()), r.type,
            qPrintable(r.itemName), r.quantity, r.wid ? qint64(*r.wid) : qint64(-1));
    const PeriodSummary s = wait(database.summary(from, to));
    std::fprintf(f, "summary %a %a %a\n", s.sales, s.grossProfit, s.damaged);
    for (const PeriodBucket& b : wait(database.comparison(from, to, QStringLiteral("m"))))
        std::fprintf(f, "bucket %s %a %a\n", qPrintable(b.label), b.sales, b.grossProfit);
    wait(database.close());
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::pinLocalZone(); // as the program does: every date of a report is a local-time conversion
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "reports_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());
    settings->setLocale(QStringLiteral("ar"));
    quv::tavloTheme().applyTo(app);

    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addYears(-1);
    const qint64 fromSecs = from.date().startOfDay().toSecsSinceEpoch();
    const qint64 toSecs = to.date().endOfDay().toSecsSinceEpoch();

    struct Report {
        const char* name;
        std::function<QFuture<size_t>(AppDatabase&)> query;
        const char* floor;
    };
    const std::vector<Report> reports {
        { "item profit, year", [&](AppDatabase& d) { return sized(d.itemProfit(from, to)); },
            "SELECT m.MID, SUM(m.Quant), SUM(m.Quant * m.Price), SUM(m.Quant * m.Price1) FROM tblSaleInvoice "
            "h "
            "JOIN tblMatMoves m ON m.GUID_Mat = h.Guid WHERE h.IsDelete = 0 AND h.IDate BETWEEN ?1 AND ?2 "
            "AND m.IsDelete = 0 AND m.IType IN (22, 23) GROUP BY m.MID" },
        { "customer debts", [&](AppDatabase& d) { return sized(d.debts(1)); },
            "SELECT CSid, SUM(LTotal) FROM (SELECT CSid, LTotal FROM tblSaleInvoice WHERE IsDelete = 0 AND "
            "HowBill = 2 "
            "UNION ALL SELECT CSid, LTotal FROM tblBayInvoice WHERE IsDelete = 0 AND HowBill = 2 UNION ALL "
            "SELECT CSid, LTotal FROM tblTakePayment WHERE IsDelete = 0) GROUP BY CSid" },
        { "supplier balances", [&](AppDatabase& d) { return sized(d.debts(2)); },
            "SELECT CSid, SUM(LTotal) FROM (SELECT CSid, LTotal FROM tblSaleInvoice WHERE IsDelete = 0 AND "
            "HowBill = 2 "
            "UNION ALL SELECT CSid, LTotal FROM tblBayInvoice WHERE IsDelete = 0 AND HowBill = 2 UNION ALL "
            "SELECT CSid, LTotal FROM tblTakePayment WHERE IsDelete = 0) GROUP BY CSid" },
        { "stock movements, year, all items",
            [&](AppDatabase& d) { return sized(d.stockMovements(from, to, std::nullopt, std::nullopt)); },
            "SELECT m.Vdate, m.IType, t.ANa, m.Quant * m.Mode, m.WID FROM tblMatMoves m JOIN tblMats t ON "
            "t.MID = m.MID "
            "WHERE m.IsDelete = 0 AND m.Mode <> 0 AND m.Vdate BETWEEN ?1 AND ?2 AND m.IType NOT IN (32, 33) "
            "ORDER BY m.Vdate DESC, m.VID DESC" },
        { "stock movements, year, one item",
            [&](AppDatabase& d) { return sized(d.stockMovements(from, to, qint64(1), std::nullopt)); },
            "SELECT m.Vdate, m.IType, t.ANa, m.Quant * m.Mode, m.WID FROM tblMatMoves m JOIN tblMats t ON "
            "t.MID = m.MID "
            "WHERE m.MID = 1 AND m.IsDelete = 0 AND m.Mode <> 0 AND m.Vdate BETWEEN ?1 AND ?2 "
            "ORDER BY m.Vdate DESC, m.VID DESC" },
        { "accounting movements, year",
            [&](AppDatabase& d) { return sized(d.accountingMovements(from, to)); },
            "SELECT Guid, IType, INum, IDate, Total, LTotal FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate "
            "BETWEEN ?1 "
            "AND ?2 UNION ALL SELECT Guid, IType, INum, IDate, Total, LTotal FROM tblBayInvoice WHERE "
            "IsDelete = 0 AND "
            "IDate BETWEEN ?1 AND ?2 UNION ALL SELECT Guid, Ptype, Pnum, Pdate, Total, LTotal FROM "
            "tblTakePayment "
            "WHERE IsDelete = 0 AND Pdate BETWEEN ?1 AND ?2 ORDER BY 4 DESC" },
        { "inventory, year, cost price",
            [&](AppDatabase& d) {
                return sized(d.inventoryReport(from, to, 0, std::nullopt, 1, std::nullopt));
            },
            "SELECT MID, SUM(CASE WHEN Vdate < ?1 THEN Quant * Mode END), SUM(CASE WHEN Vdate BETWEEN ?1 AND "
            "?2 AND "
            "Mode > 0 THEN Quant END), SUM(CASE WHEN Vdate BETWEEN ?1 AND ?2 AND Mode < 0 THEN Quant END) "
            "FROM "
            "tblMatMoves WHERE IsDelete = 0 AND Mode <> 0 GROUP BY MID" },
        { "invoice profits, year", [&](AppDatabase& d) { return sized(d.invoiceProfits(from, to)); },
            "SELECT h.Guid, SUM(m.Quant * m.Price), SUM(m.Quant * m.Price1) FROM tblSaleInvoice h JOIN "
            "tblMatMoves m "
            "ON m.GUID_Mat = h.Guid WHERE h.IsDelete = 0 AND h.IDate BETWEEN ?1 AND ?2 AND m.IsDelete = 0 "
            "AND "
            "m.IType IN (22, 23) GROUP BY h.Guid" },
    };

    std::vector<Figures> figures(reports.size());
    std::vector<double> pageOpen, pageGap;
    size_t pageRows = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh database object each run: nothing kept in the answer memo.
        AppDatabase database(file);
        wait(probeOpen(database));
        for (size_t i = 0; i < reports.size(); ++i) {
            QElapsedTimer t;
            t.start();
            const auto [rows, gap] = waitTicking(reports[i].query(database));
            figures[i].query.push_back(msOf(t));
            figures[i].gap.push_back(gap);
            figures[i].rows = rows;
        }

        // The inventory page of the year, opened until its grid holds the rows and has painted.
        QWidget root;
        root.resize(1280, 720);
        new AppScope(&database, settings.get(), &root);
        auto* nav = new Navigator(new QWidget, &root);
        nav->resize(root.size());
        root.show();
        QCoreApplication::processEvents();
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer tick;
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, msOf(sinceTick));
            sinceTick.restart();
        });
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        tick.start();
        auto* page = new InventoryReportPage(nav);
        page->from = from;
        page->to = to;
        nav->push(page);
        while (page->busy)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        root.repaint();
        pageOpen.push_back(msOf(t));
        tick.stop();
        pageGap.push_back(std::max(longest, msOf(sinceTick)));
        pageRows = page->grid()->rows().size();
        delete nav;
        wait(database.close());
    }

    if (const QString out = qEnvironmentVariable("TAVLO_REPORTS_DUMP"); !out.isEmpty())
        dumpFigures(file, out, from, to);

    // The floors: the same file read by SQLite alone, on this thread.
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(qPrintable(file), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "reports_bench: cannot open %s\n", qPrintable(file));
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < reports.size(); ++i) {
            QElapsedTimer t;
            t.start();
            rawRows(raw, reports[i].floor, fromSecs, toSecs);
            figures[i].floor.push_back(msOf(t));
        }
    }
    sqlite3_close(raw);

    std::printf("reports on %s, %d runs (each on a database opened anew):\n",
        qPrintable(QFileInfo(file).fileName()), runs);
    std::printf("  %-36s %9s %9s %9s %9s %10s\n", "", "rows", "median", "worst", "UI gap", "SQL floor");
    for (size_t i = 0; i < reports.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("  %-36s %9zu %7.1f ms %7.1f ms %7.1f ms %8.1f ms\n", reports[i].name, f.rows,
            medianOf(f.query), worstOf(f.query), worstOf(f.gap), medianOf(f.floor));
    }
    std::printf("  %-36s %9zu %7.1f ms %7.1f ms %7.1f ms\n", "inventory page opened, year", pageRows,
        medianOf(pageOpen), worstOf(pageOpen), worstOf(pageGap));
    return 0;
}
