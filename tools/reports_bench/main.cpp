// Times the year's reports on a big shop: the generated year of report_gen (100,000 invoices of 10
// lines over 20,000 items). Every figure is the first report of a fresh process, as a shop keeper
// meets it: a child process opens the file (not timed), then times the one report on the worker,
// with the longest the UI thread went without handling events meanwhile (a 2 ms tick counts the
// gaps) and the memory the process grew by until the answer was in hand (peak resident set over
// the resident set before). Beside it, in its own fresh process and in the same round (the two
// take turns at going first), the raw SQLite floor: the rows the report has to read (the moves,
// the heads, the items, with the report's own filters, a table at a time), every cell read as its
// own type inside SQLite's loop by an aggregate that makes nothing of it, the way the program's own
// passes read. Then the inventory page of the whole year, opened from the list of reports until
// its grid holds the rows and has painted, and the summary page of the year until it shows its
// figures.
//
//   reports_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//   reports_bench --again N REPORT file   (REPORT's place in the table, run N times in one process,
//                                          for a profiler: perf record -g reports_bench --again ...)
//   reports_bench --pages N file          (only the inventory and summary pages' rows, N fresh
//                                          processes)
//
// The table gives per report: the rows, the median and worst time, the worst UI gap, the floor's
// median and the ratio of the medians, the median over the scan of the moves, and the memory over
// the floor's, per row of the answer.
// "one scan of the moves" is the floor of the same kind of pass over every move, for scale.
//
// With TAVLO_REPORTS_DUMP set to a file name it also writes every figure of the year's item
// profit, invoice profits, stock movements, inventory, accounting movements, summary and monthly
// comparison there, numbers in hexadecimal floating point, so that two builds can be compared byte
// for byte; with 0 runs it writes them and times nothing.
//
// Run report_gen first to make the file. Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/invoice_profit.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stock_move_list.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/reports/inventory_page.h"
#include "tavlo/ui/reports/reports_page.h"
#include "tavlo/ui/reports/summary_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worstOf(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

// A line of /proc/self/status, in KiB.
qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The peak resident set starts again from the present one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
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

// The floor's pass: an aggregate that SQLite calls with the cells of every row it visits, inside
// its own loop, as the program's passes read a year (RowPass). Each cell is read as its own type
// and nothing is made of it.
struct FloorPass {
    size_t rows = 0;
    qint64 sink = 0;
};

void floorPassStep(sqlite3_context* context, int n, sqlite3_value** values)
{
    auto* pass = static_cast<FloorPass*>(sqlite3_user_data(context));
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_value_type(values[c])) {
        case SQLITE_INTEGER:
            pass->sink += sqlite3_value_int64(values[c]);
            break;
        case SQLITE_FLOAT:
            pass->sink += qint64(sqlite3_value_double(values[c]));
            break;
        case SQLITE_TEXT:
            pass->sink += sqlite3_value_bytes(values[c]) + *sqlite3_value_text(values[c]);
            break;
        default:
            break;
        }
    }
    ++pass->rows;
}

void floorPassFinal(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// Runs one floor statement, SELECT floor_pass(cells...) FROM ..., with the bounds bound as ?1 and
// ?2 where it has them; gives the rows it visited.
size_t floorRows(sqlite3* raw, FloorPass& pass, const char* sql, qint64 from, qint64 to)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "reports_bench: %s\n", sqlite3_errmsg(raw));
        std::exit(1);
    }
    if (sqlite3_bind_parameter_count(st) >= 2) {
        sqlite3_bind_int64(st, 1, from);
        sqlite3_bind_int64(st, 2, to);
    }
    pass.rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) { }
    sqlite3_finalize(st);
    return pass.rows;
}

// `sql` with floor_pass(*) written out as every column of the table after FROM.
QByteArray withAllColumns(sqlite3* raw, const char* sql)
{
    QByteArray text(sql);
    const qsizetype star = text.indexOf("floor_pass(*)");
    if (star < 0)
        return text;
    const QByteArray table = text.mid(text.indexOf(" FROM ") + 6).split(' ').first();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, ("PRAGMA table_info(" + table + ")").constData(), -1, &st, nullptr);
    QByteArrayList columns;
    while (sqlite3_step(st) == SQLITE_ROW)
        columns << QByteArray(
            '"' + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + '"');
    sqlite3_finalize(st);
    return text.replace(star, 13, "floor_pass(" + columns.join(", ") + ")");
}

// What the floors read: the columns of the rows each report reads, with the report's own filters,
// one table at a time (a join of the program's is read as its tables apart). The sale lines of a
// period are found in one pass over the moves; the heads are read once.
#define FLOOR "SELECT floor_pass("
const char* const kProfitHeads = FLOOR "Guid, IDate, PrzWithTax, Dis, MatTotal, TaxTotal, Rate) "
                                       "FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kSaleLines = FLOOR "GUID_Mat, MID, IType, Quant, Price, Dis, TaxTotal, Price1) "
                                     "FROM tblMatMoves WHERE IsDelete = 0 AND IType IN (22, 23)";
const char* const kSaleSums = FLOOR "IType, HowBill, LTotal) FROM tblSaleInvoice WHERE IsDelete = 0 AND "
                                    "IDate BETWEEN ?1 AND ?2";
const char* const kPurchaseSums = FLOOR "IType, HowBill, LTotal) FROM tblBayInvoice WHERE IsDelete = 0 AND "
                                        "IDate BETWEEN ?1 AND ?2";
const char* const kVoucherSums = FLOOR "Ptype, ExpID, LTotal) FROM tblTakePayment WHERE IsDelete = 0 AND "
                                       "Pdate BETWEEN ?1 AND ?2";
const char* const kSaleDocs = FLOOR "Guid, IType, INum, IDate, CSid, Total, LTotal, HowBill, CID, Rate) "
                                    "FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kPurchaseDocs = FLOOR "Guid, IType, INum, IDate, CSid, Total, LTotal, HowBill, CID, Rate) "
                                        "FROM tblBayInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kVoucherDocs = FLOOR "Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, CID, Rate) "
                                       "FROM tblTakePayment WHERE IsDelete = 0 AND Pdate BETWEEN ?1 AND ?2";
// The balances of every party, whatever the period.
const char* const kSaleBalances = FLOOR
    "CSid, IType, LTotal) FROM tblSaleInvoice WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL";
const char* const kPurchaseBalances
    = FLOOR "CSid, IType, LTotal) FROM tblBayInvoice WHERE IsDelete = 0 AND HowBill = 2 AND CSid IS NOT NULL";
const char* const kVoucherBalances
    = FLOOR "CSid, Ptype, LTotal) FROM tblTakePayment WHERE IsDelete = 0 AND CSid IS NOT NULL AND CSid <> 0";
const char* const kParties = FLOOR "MID, MType, FBalance) FROM tblCustSupp WHERE IsDelete = 0";
const char* const kAllMoves = FLOOR "MID, Vdate, Mode, Quant, Price1, IType) FROM tblMatMoves";

struct Report {
    const char* name;
    // The report, handing back its rows.
    std::function<QFuture<size_t>(AppDatabase&, const QDateTime&, const QDateTime&)> query;
    std::vector<const char*> floor;
};

// The rows of the answer, read where the future keeps it: a continuation that took the answer
// as a value would time a copy of it too.
template <typename R> QFuture<size_t> sized(QFuture<R> future)
{
    return future.then([](QFuture<R> done) {
        done.waitForFinished(); // rethrows the failure
        return size_t(done.constBegin()->size());
    });
}

const std::vector<Report>& reports()
{
    using D = AppDatabase;
    using T = const QDateTime;
    // floor_pass(*) reads every column of the one table after FROM.
    static const std::vector<Report> all {
        { "item profit, year", [](D& d, T& f, T& t) { return sized(d.reports().itemProfit(f, t)); },
            { kProfitHeads, kSaleLines, FLOOR "*) FROM tblMats" } },
        { "invoice profits, year", [](D& d, T& f, T& t) { return sized(d.posting().invoiceProfits(f, t)); },
            { FLOOR "Guid, IType, INum, IDate, CSid, PrzWithTax, Dis, MatTotal, TaxTotal, Rate) FROM "
                    "tblSaleInvoice WHERE IsDelete = 0 AND IType IN (22, 23) AND IDate >= ?1 AND IDate <= ?2",
                FLOOR "GUID_Mat, Quant, Price, Dis, TaxTotal, Price1) FROM tblMatMoves WHERE IsDelete = 0",
                FLOOR "MID, ANa) FROM tblCustSupp" } },
        { "stock movements, year, all items",
            [](D& d, T& f, T& t) {
                return sized(d.reports().stockMovements(f, t, std::nullopt, std::nullopt));
            },
            { FLOOR "MID, ANa) FROM tblMats",
                FLOOR "VID, Vdate, IType, MID, Quant * Mode, WID) FROM tblMatMoves WHERE IsDelete = 0 AND "
                      "Mode <> 0 AND Vdate BETWEEN ?1 AND ?2 AND IType NOT IN (32, 33)" } },
        { "stock movements, year, one item",
            [](D& d, T& f, T& t) { return sized(d.reports().stockMovements(f, t, qint64(1), std::nullopt)); },
            { FLOOR "MID, ANa) FROM tblMats WHERE MID = 1",
                FLOOR "VID, Vdate, IType, MID, Quant * Mode, WID) FROM tblMatMoves WHERE IsDelete = 0 AND "
                      "Mode <> 0 AND Vdate BETWEEN ?1 AND ?2 AND MID = 1 AND IType NOT IN (32, 33)" } },
        { "summary, year",
            [](D& d, T& f, T& t) {
                return d.reports().summary(f, t).then([](const PeriodSummary&) { return size_t(1); });
            },
            { kSaleSums, kPurchaseSums, kVoucherSums, kProfitHeads, kSaleLines, kSaleBalances,
                kPurchaseBalances, kVoucherBalances, kParties, FLOOR "*) FROM tblCustSupp" } },
        { "comparison by month, year",
            [](D& d, T& f, T& t) { return sized(d.reports().comparison(f, t, QStringLiteral("m"))); },
            { kSaleSums, kPurchaseSums, kVoucherSums, kProfitHeads, kSaleLines } },
        { "inventory, year, cost price",
            [](D& d, T& f, T& t) {
                return sized(d.reports().inventoryReport(f, t, 0, std::nullopt, 1, std::nullopt));
            },
            { FLOOR
                "MID, Vdate, Mode, Quant, Price1, IType) FROM tblMatMoves WHERE IsDelete = 0 AND Mode <> 0 "
                "AND IType NOT IN (32, 33)",
                FLOOR "*) FROM tblMats WHERE IsDelete = 0 AND IsMat <> 11",
                FLOOR "MID, Price1, Price3, Price4) FROM tblMatPrices", FLOOR "UID, ANa) FROM tblUnits",
                FLOOR "Key, Value) FROM tblTavloMeta" } },
        { "accounting movements, year",
            [](D& d, T& f, T& t) { return sized(d.ledger().accountingMovements(f, t)); },
            { kSaleDocs, kPurchaseDocs, kVoucherDocs, FLOOR "MID, ANa) FROM tblCustSupp",
                FLOOR "ExpID, ANa) FROM tblExpenses" } },
        { "customer debts", [](D& d, T&, T&) { return sized(d.ledger().debts(1)); },
            { kSaleBalances, kPurchaseBalances, kVoucherBalances, kParties, FLOOR "*) FROM tblCustSupp" } },
        { "one scan of the moves", nullptr, { kAllMoves } },
    };
    return all;
}

// The period of every report: the year up to now.
std::pair<QDateTime, QDateTime> period()
{
    const QDateTime to = QDateTime::currentDateTime();
    return { to.addYears(-1), to };
}

// What one child process measured.
struct Measured {
    double ms = 0;
    double gap = 0;
    double kib = 0;
    size_t rows = 0;
    // The page only: the longest gap until it was shown, before its rows came.
    double openGap = 0;
    // Its floor: the same gap for a bare page pushed over the list of reports and painted.
    double bareGap = 0;
};

void printMeasured(const Measured& m)
{
    std::printf("measured %.3f %.3f %.0f %zu %.3f %.3f\n", m.ms, m.gap, m.kib, m.rows, m.openGap, m.bareGap);
    std::fflush(stdout);
}

// The child: one report of the program, the file opened first.
int childReport(const QString& file, const Report& report)
{
    const auto [from, to] = period();
    AppDatabase database(file);
    wait(probeOpen(database));
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    Measured m;
    QElapsedTimer t;
    t.start();
    const auto [rows, gap] = waitTicking(report.query(database, from, to));
    m.ms = msOf(t);
    m.gap = gap;
    m.rows = rows;
    m.kib = double(statusKiB("VmHWM") - before);
    printMeasured(m);
    wait(database.close());
    return 0;
}

// The child: the report's floor, the file opened first.
int childFloor(const QString& file, const Report& report)
{
    const auto [from, to] = period();
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(qPrintable(file), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "reports_bench: cannot open %s\n", qPrintable(file));
        return 1;
    }
    FloorPass pass;
    sqlite3_create_function_v2(
        raw, "floor_pass", -1, SQLITE_UTF8, &pass, nullptr, floorPassStep, floorPassFinal, nullptr);
    // The statements with their column lists written out; this reads the schema, as the program's
    // open does before its clock starts.
    std::vector<QByteArray> statements;
    for (const char* sql : report.floor)
        statements.push_back(withAllColumns(raw, sql));
    const qint64 fromSecs = from.date().startOfDay().toSecsSinceEpoch();
    const qint64 toSecs = to.date().endOfDay().toSecsSinceEpoch();
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    Measured m;
    QElapsedTimer t;
    t.start();
    for (const QByteArray& sql : statements)
        m.rows = floorRows(raw, pass, sql.constData(), fromSecs, toSecs);
    m.ms = msOf(t);
    m.kib = double(statusKiB("VmHWM") - before);
    printMeasured(m);
    sqlite3_close(raw);
    return 0;
}

// A page of the year's, made on the navigator, done once it shows its answer, and the rows it shows.
struct YearPage {
    std::function<Page*(Navigator*, const QDateTime&, const QDateTime&)> make;
    std::function<bool(Page*)> done;
    std::function<size_t(Page*)> rows;
};

YearPage yearPage(bool summary)
{
    if (summary) {
        return { [](Navigator* nav, const QDateTime& from, const QDateTime& to) -> Page* {
                    auto* page = new SummaryPage(nav);
                    page->setPeriod(from, to);
                    return page;
                },
            [](Page* page) { return static_cast<SummaryPage*>(page)->shown().has_value(); },
            [](Page*) { return size_t(1); } };
    }
    return { [](Navigator* nav, const QDateTime& from, const QDateTime& to) -> Page* {
                auto* page = new InventoryReportPage(nav);
                page->from = from;
                page->to = to;
                return page;
            },
        [](Page* page) { return !static_cast<InventoryReportPage*>(page)->busy; },
        [](Page* page) { return size_t(static_cast<InventoryReportPage*>(page)->grid()->rows().size()); } };
}

// The child: the inventory page of the year (or its summary), opened until it shows its answer
// and has painted.
int childPage(const QString& file, QApplication& app, const YearPage& kind)
{
    const auto [from, to] = period();
    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());
    settings->setLocale(QStringLiteral("ar"));
    quv::tavloTheme().applyTo(app);
    AppDatabase database(file);
    wait(probeOpen(database));
    QWidget root;
    root.resize(1280, 720);
    new AppScope(&database, settings.get(), &root);
    auto* nav = new Navigator(new QWidget, &root);
    nav->resize(root.size());
    root.show();
    QCoreApplication::processEvents();
    // As the shop keeper comes to it: from the list of reports, shown and painted (the kit's
    // fonts and styles in use), not as the first screen of a fresh process.
    nav->push(new ReportsPage(nav));
    QCoreApplication::processEvents();
    root.repaint();
    QCoreApplication::processEvents();
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msOf(sinceTick));
        sinceTick.restart();
    });
    // The floor of the opening: an empty page of the base, pushed and shown in the same way.
    sinceTick.start();
    tick.start();
    auto* bare = new Page(nav);
    nav->push(bare);
    QCoreApplication::processEvents();
    const double bareGap = std::max(longest, msOf(sinceTick));
    tick.stop();
    nav->pop();
    QCoreApplication::processEvents();
    longest = 0;

    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    tick.start();
    Page* page = kind.make(nav, from, to);
    nav->push(page);
    // Shown, laid out and painted without its rows.
    QCoreApplication::processEvents();
    const double openGap = std::max(longest, msOf(sinceTick));
    while (!kind.done(page))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    root.repaint();
    Measured m;
    m.openGap = openGap;
    m.bareGap = bareGap;
    m.ms = msOf(t);
    tick.stop();
    m.gap = std::max(longest, msOf(sinceTick));
    m.rows = kind.rows(page);
    m.kib = double(statusKiB("VmHWM") - before);
    printMeasured(m);
    delete nav;
    wait(database.close());
    return 0;
}

// One report again and again in one process, with each time printed, for a profiler.
int childAgain(const QString& file, const Report& report, int times)
{
    const auto [from, to] = period();
    AppDatabase database(file);
    wait(probeOpen(database));
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        const size_t rows = wait(report.query(database, from, to));
        std::printf("%s: %zu rows in %.1f ms\n", report.name, rows, msOf(t));
    }
    wait(database.close());
    return 0;
}

// Runs this program as a child and reads what it measured.
Measured runChild(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (child.exitCode() != 0 || words.size() != 7 || words[0] != "measured") {
        std::fprintf(stderr, "reports_bench: the child %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return { words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), size_t(words[4].toULongLong()),
        words[5].toDouble(), words[6].toDouble() };
}

struct Figures {
    std::vector<double> ms, gap, kib, floor, floorKib, openGap, bareGap;
    size_t rows = 0;
};

// A page's rows of the table.
void printPage(const Figures& page, const char* name = "inventory page opened, year")
{
    std::printf("  %-34s %8zu %7.1f ms %7.1f ms %6.1f ms   (the longest UI gap: median %.1f ms)\n", name,
        page.rows, medianOf(page.ms), worstOf(page.ms), worstOf(page.gap), medianOf(page.gap));
    std::printf("  %-34s %8s %7.1f ms %7.1f ms   (the longest UI gap until it showed, before its rows)\n",
        "  of which the page's opening", "", medianOf(page.openGap), worstOf(page.openGap));
    std::printf("  %-34s %8s %7.1f ms %7.1f ms   (the same gap for an empty page)\n",
        "  floor: a bare page opened", "", medianOf(page.bareGap), worstOf(page.bareGap));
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
    for (const ItemProfitRow& r : wait(database.reports().itemProfit(from, to)))
        std::fprintf(f, "profit %lld %a %a %a\n", qint64(r.item.mid), r.quantity, r.revenue, r.cost);
    for (const StockMoveRow& r :
        wait(database.reports().stockMovements(from, to, std::nullopt, std::nullopt)))
        std::fprintf(f, "move %lld %d %s %a %lld\n", qint64(r.date.toSecsSinceEpoch()), r.type,
            qPrintable(r.itemName), r.quantity, r.wid ? qint64(*r.wid) : qint64(-1));
    for (const InvoiceProfitRow& r : wait(database.posting().invoiceProfits(from, to)))
        std::fprintf(f, "invoice %s %d %lld %lld %s %a %a\n", qPrintable(r.guid), r.type, r.number,
            qint64(r.date.toSecsSinceEpoch()), qPrintable(r.party), r.revenue, r.cost);
    for (const InventoryRow& r :
        wait(database.reports().inventoryReport(from, to, 0, std::nullopt, 1, std::nullopt)))
        std::fprintf(f, "stock %lld %s %a %a %a %a %a\n", qint64(r.item.mid), qPrintable(r.unitName),
            r.opening, r.before, r.qtyIn, r.qtyOut, r.unitValue);
    for (const DocSummary& d : wait(database.ledger().accountingMovements(from, to)))
        std::fprintf(f, "doc %s %d %lld %lld %s %a %a %d %lld %a\n", qPrintable(d.guid), d.type, d.number,
            qint64(d.date.toSecsSinceEpoch()), qPrintable(d.party), d.total, d.lTotal, d.howBill, d.cid,
            d.rate);
    const PeriodSummary s = wait(database.reports().summary(from, to));
    std::fprintf(f, "summary %a %a %a %a %a %a %a %a %a %a %a %a %a %lld %lld %lld\n", s.sales, s.saleReturns,
        s.purchases, s.purchaseReturns, s.expenses, s.receipts, s.payments, s.grossProfit, s.damaged,
        s.cashIn, s.cashOut, s.receivables, s.payables, qint64(s.saleCount), qint64(s.purchaseCount),
        qint64(s.voucherCount));
    for (const PeriodBucket& b : wait(database.reports().comparison(from, to, QStringLiteral("m"))))
        std::fprintf(f, "bucket %s %a %a %a %a %a\n", qPrintable(b.label), b.sales, b.saleReturns,
            b.netPurchases, b.grossProfit, b.expenses);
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
    QStringList args = app.arguments().mid(1);
    // The children: --report|--floor N file, --page file.
    if (args.size() == 3 && (args[0] == QLatin1String("--report") || args[0] == QLatin1String("--floor"))) {
        const Report& report = reports().at(size_t(args[1].toInt()));
        return args[0] == QLatin1String("--report") ? childReport(args[2], report)
                                                    : childFloor(args[2], report);
    }
    if (args.size() == 4 && args[0] == QLatin1String("--again")) {
        const Report& report = reports().at(size_t(args[2].toInt()));
        if (!report.query)
            return 2;
        return childAgain(args[3], report, std::max(1, args[1].toInt()));
    }
    if (args.size() == 2 && args[0] == QLatin1String("--page"))
        return childPage(args[1], app, yearPage(false));
    if (args.size() == 2 && args[0] == QLatin1String("--summary-page"))
        return childPage(args[1], app, yearPage(true));

    const bool pagesOnly = args.size() == 3 && args[0] == QLatin1String("--pages");
    if (pagesOnly)
        args = { args[2], args[1] };
    const QString file
        = !args.isEmpty() ? args[0] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const QString dumpTo = qEnvironmentVariable("TAVLO_REPORTS_DUMP");
    // With a dump asked for, 0 runs writes the figures and times nothing.
    const int runs = args.size() > 1 ? std::max(dumpTo.isEmpty() ? 1 : 0, args[1].toInt()) : 5;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "reports_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    const std::vector<Report>& all = reports();
    std::vector<Figures> figures(all.size());
    Figures page;
    Figures summaryPage;
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < all.size() && !pagesOnly; ++i) {
            const QStringList which { QString::number(i), file };
            Figures& f = figures[i];
            // The program and its floor take turns at going first.
            const bool programFirst = (run + int(i)) % 2 == 0;
            const auto program = [&] {
                if (!all[i].query)
                    return;
                const Measured m = runChild(QStringList { QStringLiteral("--report") } + which);
                f.ms.push_back(m.ms);
                f.gap.push_back(m.gap);
                f.kib.push_back(m.kib);
                f.rows = m.rows;
            };
            const auto floor = [&] {
                const Measured m = runChild(QStringList { QStringLiteral("--floor") } + which);
                f.floor.push_back(m.ms);
                f.floorKib.push_back(m.kib);
                if (!all[i].query)
                    f.rows = m.rows;
            };
            if (programFirst) {
                program();
                floor();
            } else {
                floor();
                program();
            }
        }
        for (const auto& [child, into] :
            { std::pair { "--page", &page }, std::pair { "--summary-page", &summaryPage } }) {
            const Measured m = runChild({ QString::fromLatin1(child), file });
            into->ms.push_back(m.ms);
            into->gap.push_back(m.gap);
            into->kib.push_back(m.kib);
            into->openGap.push_back(m.openGap);
            into->bareGap.push_back(m.bareGap);
            into->rows = m.rows;
        }
    }

    if (!dumpTo.isEmpty() && !pagesOnly) {
        const auto [from, to] = period();
        dumpFigures(file, dumpTo, from, to);
        if (runs == 0)
            return 0;
    }

    std::printf("reports on %s, %d runs, each the first report of a fresh process:\n",
        qPrintable(QFileInfo(file).fileName()), runs);
    std::printf("  %-34s %8s %10s %10s %9s %10s %6s %7s %12s\n", "", "rows", "median", "worst", "UI gap",
        "SQL floor", "ratio", "x scan", "B/row > floor");
    if (pagesOnly) {
        printPage(page);
        printPage(summaryPage, "summary page opened, year");
        return 0;
    }
    // The last report is the plain scan of the moves.
    const double scan = medianOf(figures.back().floor);
    for (size_t i = 0; i < all.size(); ++i) {
        const Figures& f = figures[i];
        const double floor = medianOf(f.floor);
        if (f.ms.empty()) {
            std::printf("  %-34s %8zu %10s %10s %9s %7.1f ms\n", all[i].name, f.rows, "", "", "", floor);
            continue;
        }
        const double over
            = (medianOf(f.kib) - medianOf(f.floorKib)) * 1024.0 / double(std::max<size_t>(f.rows, 1));
        std::printf("  %-34s %8zu %7.1f ms %7.1f ms %6.1f ms %7.1f ms %5.2fx %6.2fx %12.1f\n", all[i].name,
            f.rows, medianOf(f.ms), worstOf(f.ms), worstOf(f.gap), floor, medianOf(f.ms) / floor,
            medianOf(f.ms) / scan, over);
    }
    printPage(page);
    printPage(summaryPage, "summary page opened, year");
    return 0;
}
