// Times the data check and its repairs on the generated year (report_gen's file: 100,000 invoices,
// about 1,000,000 moves, 20,000 items). Beside each full check, the floor measured in the same run:
// "PRAGMA quick_check" and one plain pass over every table, raw through sqlite3 on the same file.
// While a check runs, a 2 ms timer on the UI thread records its longest wait (the UI thread's
// longest block). Then the repairs of 10,000 findings: main-currency totals of 10,000 invoices and
// the names of 10,000 items, each one transaction.
//
//   maintenance_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// Run report_gen first; the file is only read (the work is done on copies).
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/services/maintenance.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::printRow;
using tavlo::tools::wait;

bool mntBenchCopy(const QString& from, const QString& to)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(to + suffix);
    return QFile::copy(from, to);
}

// The floor: quick_check and every column of every row of every table, stepped raw.
qint64 rawReads(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("open failed");
    const auto each = [&](const std::string& sql, const auto& fn) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            fn(stmt);
        sqlite3_finalize(stmt);
    };
    qint64 rows = 0;
    each("PRAGMA quick_check", [&](sqlite3_stmt*) { ++rows; });
    std::vector<std::string> tables;
    each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
        [&](sqlite3_stmt* s) {
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        });
    volatile double sink = 0;
    for (const std::string& table : tables) {
        each("SELECT * FROM \"" + table + "\"", [&](sqlite3_stmt* s) {
            ++rows;
            for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
                if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    sink = sink + double(sqlite3_column_bytes(s, c));
                else
                    sink = sink + sqlite3_column_double(s, c);
            }
        });
    }
    sqlite3_close(db);
    return rows;
}

struct CheckRun {
    double ms = 0;
    double longestUiWaitMs = 0;
    MntReport report;
};

// One full check on a freshly opened database, with the UI thread's longest wait beside it.
CheckRun timedCheck(const QString& path, const Settings& settings)
{
    AppDatabase db(path);
    wait(db.counts()); // opened, as the page finds it
    CheckRun run;
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.longestUiWaitMs = std::max(run.longestUiWaitMs, msSince(gap));
        gap.start();
    });
    QElapsedTimer t;
    t.start();
    gap.start();
    tick.start();
    run.report = wait(Maintenance(db).scan(settings));
    run.ms = msSince(t);
    tick.stop();
    wait(db.close());
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::pinLocalZone(); // as the program does
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString year
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = std::max(1, args.size() > 2 ? args[2].toInt() : 5);
    if (!QFile::exists(year)) {
        std::fprintf(stderr, "%s is missing: run report_gen first\n", qPrintable(year));
        return 1;
    }
    tavlo::tools::BenchSupport dir;
    if (!dir.isValid())
        return 1;
    std::shared_ptr<Settings> settings = dir.sharedSettings();

    // Two shops: the year as generated (never re-costed as a whole, so the check runs the FIFO dry
    // run), and the same year once costed (the check reads FIFO's marker only).
    const QString raw = dir.filePath(QStringLiteral("raw.sqlite"));
    const QString costed = dir.filePath(QStringLiteral("costed.sqlite"));
    const QString work = dir.filePath(QStringLiteral("work.sqlite"));
    if (!mntBenchCopy(year, raw) || !mntBenchCopy(year, costed))
        return 1;
    {
        AppDatabase db(raw);
        wait(db.counts()); // migrated once, as the program's first open does
        wait(db.close());
        AppDatabase c(costed);
        QElapsedTimer t;
        t.start();
        const int changed = wait(c.posting().fifoRecost());
        std::printf("costed copy: %d moves changed in %.1f s\n", changed, t.elapsed() / 1000.0);
        wait(c.close());
    }

    std::vector<double> floorMs;
    std::vector<double> costedMs;
    std::vector<double> costedUi;
    std::vector<double> rawMs;
    std::vector<double> rawUi;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        const qint64 rows = rawReads(costed);
        floorMs.push_back(msSince(t));
        const CheckRun c = timedCheck(costed, *settings);
        costedMs.push_back(c.ms);
        costedUi.push_back(c.longestUiWaitMs);
        const CheckRun r = timedCheck(raw, *settings);
        rawMs.push_back(r.ms);
        rawUi.push_back(r.longestUiWaitMs);
        std::printf(
            "run %d: floor %.1f ms (%lld rows); check, costed %.1f ms (%zu findings, UI wait <= %.1f ms); "
            "check, never costed %.1f ms (%zu findings, %lld FIFO lines, UI wait <= %.1f ms)\n",
            run, floorMs.back(), rows, c.ms, c.report.issues.size(), c.longestUiWaitMs, r.ms,
            r.report.issues.size(), qint64(r.report.fifoLines), r.longestUiWaitMs);
    }

    // Repairs of 10,000 findings each, on a fresh copy of the costed year per run.
    std::vector<double> totalFixMs;
    std::vector<double> nameFixMs;
    for (int run = 1; run <= runs; ++run) {
        if (!mntBenchCopy(costed, work))
            return 1;
        AppDatabase db(work);
        wait(db.run([](DbContext& c) {
            c.execute(QStringLiteral("UPDATE tblSaleInvoice SET LTotal = LTotal + 1 WHERE IID <= 10000"));
            c.execute(QStringLiteral("UPDATE tblMats SET ANa = ANa || '  ' WHERE MID <= 10000"));
        }));
        const MntReport report = wait(Maintenance(db).scan(*settings));
        std::vector<MntIssue> totals;
        std::vector<MntIssue> names;
        for (const MntIssue& issue : report.issues) {
            if (issue.kind == MntKind::invoiceLTotal)
                totals.push_back(issue);
            else if (issue.kind == MntKind::nameSpaces)
                names.push_back(issue);
        }
        QElapsedTimer t;
        t.start();
        const int fixedTotals = wait(Maintenance(db).fix(MntKind::invoiceLTotal, totals, [](double) {}));
        totalFixMs.push_back(msSince(t));
        t.start();
        const int fixedNames = wait(Maintenance(db).fix(MntKind::nameSpaces, names, [](double) {}));
        nameFixMs.push_back(msSince(t));
        std::printf(
            "repair run %d: %zu main-currency totals -> %d changed in %.1f ms; %zu names -> %d changed in "
            "%.1f ms\n",
            run, totals.size(), fixedTotals, totalFixMs.back(), names.size(), fixedNames, nameFixMs.back());
        wait(db.close());
    }

    std::printf("%d runs:\n", runs);
    printRow("floor: quick_check and one pass over each table", floorMs);
    printRow("full check, FIFO applied", costedMs);
    printRow("  longest UI-thread wait meanwhile", costedUi);
    printRow("full check, never costed (FIFO dry run)", rawMs);
    printRow("  longest UI-thread wait meanwhile", rawUi);
    printRow("repair of 10,000 main-currency totals", totalFixMs);
    printRow("repair of 10,000 item names", nameFixMs);
    const tavlo::tools::Figures costedRuns(costedMs), rawRuns(rawMs), floorRuns(floorMs);
    std::printf("  check / floor (FIFO applied): median %.2f, worst %.2f\n",
        costedRuns.median() / floorRuns.median(), costedRuns.worst() / floorRuns.worst());
    std::printf("  check / floor (FIFO dry run): median %.2f, worst %.2f\n",
        rawRuns.median() / floorRuns.median(), rawRuns.worst() / floorRuns.worst());
    return 0;
}
