// Times the year's reports on a big shop: the generated year of report_gen (100,000 invoices of 10
// lines over 20,000 items). Every figure is the first report of a fresh process, as a shop keeper
// meets it: a child process opens the file (not timed), then times the one report on the worker,
// with the longest the UI thread went without handling events meanwhile (a 2 ms tick counts the
// gaps) and the memory the process grew by until the answer was in hand (peak resident set over
// the resident set before). Beside it, in its own fresh process and in the same round (the two
// take turns at going first), the raw SQLite floor: plain statements stepping over the rows the
// report has to read (the moves, the heads, the items), each column read, nothing made. Then the
// inventory page of the whole year, opened until its grid holds the rows and has painted.
//
//   reports_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// The table gives per report: the rows, the median and worst time, the worst UI gap, the floor's
// median and the ratio of the medians, and the memory over the floor's, per row of the answer.
// "one scan of the moves" is the floor of a plain pass over every move, for scale.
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
#include "tavlo/db/stock_move_list.h"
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

// Steps over every row of one statement with the bounds bound as ?1 and ?2, reading every
// column as its own type; gives the rows.
size_t rawRows(sqlite3* raw, const char* sql, qint64 from, qint64 to)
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
    size_t n = 0;
    volatile qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink = sink + sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink = sink + qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sink = sink + sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                break;
            default:
                break;
            }
        }
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// What the floors read. The sale lines of a period are found in one pass over the moves, each
// matched to its head; the heads are read once.
const char* const kSaleHeads
    = "SELECT Guid, IType, INum, IDate, CSid, PrzWithTax, Dis, MatTotal, TaxTotal, Rate "
      "FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kSaleLines
    = "SELECT GUID_Mat, MID, IType, Quant, Price, Dis, TaxTotal, Price1 FROM tblMatMoves "
      "WHERE IsDelete = 0 AND IType IN (22, 23)";
const char* const kPurchaseHeads
    = "SELECT Guid, IType, INum, IDate, CSid, Total, LTotal, HowBill, CID, Rate FROM tblBayInvoice "
      "WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kVoucherHeads = "SELECT Guid, Ptype, Pnum, Pdate, CSid, ExpID, Total, LTotal, CID, Rate "
                                  "FROM tblTakePayment WHERE IsDelete = 0 AND Pdate BETWEEN ?1 AND ?2";
const char* const kSaleDocs = "SELECT Guid, IType, INum, IDate, CSid, Total, LTotal, HowBill, CID, Rate "
                              "FROM tblSaleInvoice WHERE IsDelete = 0 AND IDate BETWEEN ?1 AND ?2";
const char* const kAllMoves = "SELECT MID, Vdate, Mode, Quant, Price1, IType FROM tblMatMoves";

struct Report {
    const char* name;
    // The report, handing back its rows.
    std::function<QFuture<size_t>(AppDatabase&, const QDateTime&, const QDateTime&)> query;
    std::vector<const char*> floor;
};

template <typename R> QFuture<size_t> sized(QFuture<R> future)
{
    return future.then([](const R& rows) { return size_t(rows.size()); });
}

const std::vector<Report>& reports()
{
    using D = AppDatabase;
    using T = const QDateTime;
    static const std::vector<Report> all {
        { "item profit, year", [](D& d, T& f, T& t) { return sized(d.itemProfit(f, t)); },
            { kSaleHeads, kSaleLines, "SELECT * FROM tblMats" } },
        { "invoice profits, year", [](D& d, T& f, T& t) { return sized(d.invoiceProfits(f, t)); },
            { kSaleHeads, kSaleLines, "SELECT MID, ANa FROM tblCustSupp" } },
        { "stock movements, year, all items",
            [](D& d, T& f, T& t) { return sized(d.stockMovements(f, t, std::nullopt, std::nullopt)); },
            { "SELECT MID, ANa FROM tblMats",
                "SELECT VID, Vdate, IType, MID, Quant * Mode, WID FROM tblMatMoves WHERE IsDelete = 0 AND "
                "Mode <> 0 AND Vdate BETWEEN ?1 AND ?2 AND IType NOT IN (32, 33)" } },
        { "stock movements, year, one item",
            [](D& d, T& f, T& t) { return sized(d.stockMovements(f, t, qint64(1), std::nullopt)); },
            { "SELECT VID, Vdate, IType, MID, Quant * Mode, WID FROM tblMatMoves WHERE MID = 1 AND "
              "IsDelete = 0 AND Mode <> 0 AND Vdate BETWEEN ?1 AND ?2" } },
        { "summary, year",
            [](D& d, T& f, T& t) {
                return d.summary(f, t).then([](const PeriodSummary&) { return size_t(1); });
            },
            { kSaleDocs, kPurchaseHeads, kVoucherHeads, kSaleLines, "SELECT MID, MType FROM tblCustSupp" } },
        { "comparison by month, year",
            [](D& d, T& f, T& t) { return sized(d.comparison(f, t, QStringLiteral("m"))); },
            { kSaleHeads, kPurchaseHeads, kVoucherHeads, kSaleLines } },
        { "inventory, year, cost price",
            [](D& d, T& f, T& t) { return sized(d.inventoryReport(f, t, 0, std::nullopt, 1, std::nullopt)); },
            { "SELECT MID, Vdate, Mode, Quant, Price1, IType FROM tblMatMoves WHERE IsDelete = 0 AND Mode <> "
              "0 "
              "AND IType NOT IN (32, 33)",
                "SELECT i.*, p.Price1, p.Price3, p.Price4 FROM tblMats i LEFT JOIN tblMatPrices p ON p.MID = "
                "i.MID WHERE i.IsDelete = 0 AND i.IsMat <> 11" } },
        { "accounting movements, year", [](D& d, T& f, T& t) { return sized(d.accountingMovements(f, t)); },
            { kSaleDocs, kPurchaseHeads, kVoucherHeads, "SELECT MID, ANa FROM tblCustSupp" } },
        { "customer debts", [](D& d, T&, T&) { return sized(d.debts(1)); },
            { "SELECT CSid, HowBill, LTotal FROM tblSaleInvoice WHERE IsDelete = 0",
                "SELECT CSid, HowBill, LTotal FROM tblBayInvoice WHERE IsDelete = 0",
                "SELECT CSid, LTotal FROM tblTakePayment WHERE IsDelete = 0", "SELECT * FROM tblCustSupp" } },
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
};

void printMeasured(const Measured& m)
{
    std::printf("measured %.3f %.3f %.0f %zu\n", m.ms, m.gap, m.kib, m.rows);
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
    rawRows(raw, "SELECT 1", 0, 0);
    const qint64 fromSecs = from.date().startOfDay().toSecsSinceEpoch();
    const qint64 toSecs = to.date().endOfDay().toSecsSinceEpoch();
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    Measured m;
    QElapsedTimer t;
    t.start();
    for (const char* sql : report.floor)
        m.rows = rawRows(raw, sql, fromSecs, toSecs);
    m.ms = msOf(t);
    m.kib = double(statusKiB("VmHWM") - before);
    printMeasured(m);
    sqlite3_close(raw);
    return 0;
}

// The child: the inventory page of the year, opened until its grid holds the rows and has painted.
int childPage(const QString& file, QApplication& app)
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
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msOf(sinceTick));
        sinceTick.restart();
    });
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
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
    Measured m;
    m.ms = msOf(t);
    tick.stop();
    m.gap = std::max(longest, msOf(sinceTick));
    m.rows = page->grid()->rows().size();
    m.kib = double(statusKiB("VmHWM") - before);
    printMeasured(m);
    delete nav;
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
    if (child.exitCode() != 0 || words.size() != 5 || words[0] != "measured") {
        std::fprintf(stderr, "reports_bench: the child %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return { words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), size_t(words[4].toULongLong()) };
}

struct Figures {
    std::vector<double> ms, gap, kib, floor, floorKib;
    size_t rows = 0;
};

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
    QStringList args = app.arguments().mid(1);
    // The children: --report|--floor N file, --page file.
    if (args.size() == 3 && (args[0] == QLatin1String("--report") || args[0] == QLatin1String("--floor"))) {
        const Report& report = reports().at(size_t(args[1].toInt()));
        return args[0] == QLatin1String("--report") ? childReport(args[2], report)
                                                    : childFloor(args[2], report);
    }
    if (args.size() == 2 && args[0] == QLatin1String("--page"))
        return childPage(args[1], app);

    const QString file
        = !args.isEmpty() ? args[0] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "reports_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    const std::vector<Report>& all = reports();
    std::vector<Figures> figures(all.size());
    Figures page;
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < all.size(); ++i) {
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
        const Measured m = runChild({ QStringLiteral("--page"), file });
        page.ms.push_back(m.ms);
        page.gap.push_back(m.gap);
        page.kib.push_back(m.kib);
        page.rows = m.rows;
    }

    if (const QString out = qEnvironmentVariable("TAVLO_REPORTS_DUMP"); !out.isEmpty()) {
        const auto [from, to] = period();
        dumpFigures(file, out, from, to);
    }

    std::printf("reports on %s, %d runs, each the first report of a fresh process:\n",
        qPrintable(QFileInfo(file).fileName()), runs);
    std::printf("  %-34s %8s %10s %10s %9s %10s %6s %12s\n", "", "rows", "median", "worst", "UI gap",
        "SQL floor", "ratio", "B/row > floor");
    for (size_t i = 0; i < all.size(); ++i) {
        const Figures& f = figures[i];
        const double floor = medianOf(f.floor);
        if (f.ms.empty()) {
            std::printf("  %-34s %8zu %10s %10s %9s %7.1f ms\n", all[i].name, f.rows, "", "", "", floor);
            continue;
        }
        const double over
            = (medianOf(f.kib) - medianOf(f.floorKib)) * 1024.0 / double(std::max<size_t>(f.rows, 1));
        std::printf("  %-34s %8zu %7.1f ms %7.1f ms %6.1f ms %7.1f ms %5.2fx %12.1f\n", all[i].name, f.rows,
            medianOf(f.ms), worstOf(f.ms), worstOf(f.gap), floor, medianOf(f.ms) / floor, over);
    }
    std::printf("  %-34s %8zu %7.1f ms %7.1f ms %6.1f ms\n", "inventory page opened, year", page.rows,
        medianOf(page.ms), worstOf(page.ms), worstOf(page.gap));
    return 0;
}
