// Times the scale side: the reply parsers and the stream framer, a one-shot reading against a prompt
// scale on a pseudo-terminal, live weighing (a line's way to the UI thread, a silent scale's CPU
// cost), and the weighing-label hot path (matching a scanned text against ten
// patterns, and looking the item up among many items, by code and by number, from the kept
// catalogue and from the database). Every call is timed on its own; the figures include the clock's
// own cost (some tens of ns).
// Usage: scale_bench [items] (default 100000).
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/services/scale.h"
#include "tools/scale_bench/reply_timing.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// Items coded 1..count, each with a price row.
void fillItems(AppDatabase& db, int count)
{
    wait(db.transaction([count](DbContext& c) {
        for (int i = 1; i <= count; ++i) {
            const qint64 mid
                = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa) VALUES (?, ?, ?)"),
                    { newGuid(), QString::number(i), QStringLiteral("صنف %1").arg(i) },
                    { QStringLiteral("tblMats") });
            c.execute(
                QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
                { mid, 1.5, 1.5, 2.25 }, { QStringLiteral("tblMatPrices") });
        }
    }));
}

using BenchClock = std::chrono::steady_clock;

void report(const char* what, std::vector<double>& ns)
{
    tavlo::tools::scaleBenchReport(what, ns);
}

template <typename F> std::vector<double> timeEach(int runs, F&& call)
{
    std::vector<double> ns;
    ns.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = BenchClock::now();
        call(i);
        ns.push_back(
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now() - start).count()));
    }
    return ns;
}

// Nine patterns that a text beginning with 2 never fits, then the weight label.
std::vector<ScalePattern> tenPatterns()
{
    std::vector<ScalePattern> patterns;
    for (int i = 0; i < 9; ++i)
        patterns.push_back(ScalePattern::weightPreset(QStringLiteral("p%1").arg(i)));
    for (int i = 0; i < 9; ++i)
        patterns[size_t(i)].prefix = QString::number(30 + i);
    patterns.push_back(ScalePattern::weightPreset(QStringLiteral("weight")));
    patterns.back().codeStart = 1;
    patterns.back().codeLen = 6;
    return patterns;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (count <= 0 || count > 999999) {
        std::fprintf(stderr, "usage: scale_bench [items, 1 to 999999]\n");
        return 2;
    }
    tavlo::tools::timeScaleReplies();
    if (!tavlo::tools::timeScaleRead(40))
        std::printf("no pseudo-terminal: the one-shot reading is not timed\n");
    if (!tavlo::tools::timeScaleLive(200))
        std::printf("no pseudo-terminal: live weighing is not timed\n");

    const std::vector<ScalePattern> patterns = tenPatterns();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyItem(1, count);
    std::vector<QString> labels;
    for (int i = 0; i < 1000; ++i)
        labels.push_back(QStringLiteral("2%1%2")
                             .arg(anyItem(random), 6, 10, QLatin1Char('0'))
                             .arg(12504, 6, 10, QLatin1Char('0')));

    volatile double sink = 0;
    {
        std::vector<double> ns = timeEach(200000, [&](int i) {
            const std::optional<ScaleScan> scan = ScaleBarcode::tryParse(patterns, labels[size_t(i % 1000)]);
            sink = sink + (scan ? scan->value : 0);
        });
        report("tryParse, 10 patterns, last one fits", ns);
        const QString nothing = QStringLiteral("4012345012504");
        ns = timeEach(200000,
            [&](int) { sink = sink + double(ScaleBarcode::tryParse(patterns, nothing).has_value()); });
        report("tryParse, 10 patterns, none fits", ns);
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    AppDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));
    fillItems(db, count);
    std::printf("%d items\n", count);

    std::vector<ScaleScan> scans;
    for (const QString& label : labels)
        scans.push_back(*ScaleBarcode::tryParse(patterns, label));
    const auto lookups = [&](const char* what, int matchBy, int runs) {
        std::vector<double> ns = timeEach(runs, [&](int i) {
            ScaleScan scan = scans[size_t(i % 1000)];
            scan.matchBy = matchBy;
            const std::optional<ItemView> item = wait(ScaleBarcode::findItem(db, scan));
            if (!item)
                std::fprintf(stderr, "missing item %s\n", qPrintable(scan.code));
            sink = sink + double(item ? item->mat.mid : 0);
        });
        report(what, ns);
    };
    // Before the catalogue is kept every lookup is a query on the database thread.
    lookups("findItem by code, from the database", 2, 2000);
    lookups("findItem by number, from the database", 1, 2000);
    wait(db.catalogue().catalog());
    // The code and number index of the kept catalogue is built on its first lookup.
    lookups("findItem by code, first on the kept catalogue", 2, 1);
    lookups("findItem by code, kept catalogue", 2, 200000);
    lookups("findItem by number, kept catalogue", 1, 200000);
    return sink < 0 ? 1 : 0;
}
