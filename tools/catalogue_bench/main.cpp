// Times the item catalogue over a database of many items: the first load, a kept answer, a search
// and the lookups by code and by item number; then, after each Save of a 20-line sale through the
// posting path, the catalogue current with its stock and a code of the sale scanned right after it,
// beside the same SQL run raw; and what the Saves cost the process in CPU (every thread: the
// worker's post, the pool's copies) and in resident memory, a Save each. Usage: catalogue_bench [items |
// file.sqlite] [rounds] (defaults 100000 items, 15 rounds); a file (the generated year, say) is copied and
// the copy used.
#include "tavlo/core/background_pool.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock_db.h"
#include "tools/support/shop_items.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo::db;

namespace {

using tavlo::tools::postSale;
using tavlo::tools::wait;

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Items with a code, a price row for most and a stock move for some, in one transaction.
void fill(AppDatabase& db, int count)
{
    wait(db.transaction([count](DbContext& c) {
        for (int i = 1; i <= count; ++i) {
            const qint64 mid = c.insert(
                QStringLiteral(
                    "INSERT INTO tblMats (GUID, Code, ANa, ENa, FBalance, CATID) VALUES (?, ?, ?, ?, ?, ?)"),
                { newGuid(), QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0')),
                    QStringLiteral("صنف رقم %1").arg((i * 7919) % count), QStringLiteral("Item %1").arg(i),
                    double(i % 13), i % 3 == 0 ? SqlValue() : SqlValue(qint64(i % 40)) },
                { QStringLiteral("tblMats") });
            if (i % 10 != 0) {
                c.execute(QStringLiteral(
                              "INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
                    { mid, 1.5, 1.5, 2.25 }, { QStringLiteral("tblMatPrices") });
            }
            if (i % 4 == 0) {
                c.execute(
                    QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode) "
                                   "VALUES (?, 'bench', 22, ?, 1, -1)"),
                    { newGuid(), mid }, { QStringLiteral("tblMatMoves") });
            }
        }
    }));
}

struct Figures {
    double median = 0;
    double worst = 0;
};

// The process's CPU time so far, every thread's, in ms.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The process's own resident memory now (not its mapped files), in KiB.
long ownResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

void printRow(const char* work, Figures tavlo, Figures floor)
{
    std::printf("%-48s median %8.3f ms, worst %8.3f ms; floor median %8.3f ms, worst %8.3f ms\n", work,
        tavlo.median, tavlo.worst, floor.median, floor.worst);
}

// The floor's own connection: each item's live moves summed through the (item, store) index, and
// (with `row`) its item row, as the program must read them after a sale.
class RawSums {
public:
    explicit RawSums(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(_db,
            "SELECT COALESCE(SUM(Quant * Mode), 0) FROM tblMatMoves WHERE MID = ? AND IsDelete = 0 AND "
            "Mode <> 0",
            -1, &_sum, nullptr);
        sqlite3_prepare_v2(_db, "SELECT * FROM tblMats WHERE MID = ?", -1, &_row, nullptr);
    }
    ~RawSums()
    {
        sqlite3_finalize(_sum);
        sqlite3_finalize(_row);
        sqlite3_close(_db);
    }
    double sums(const std::vector<qint64>& mids, bool row = false)
    {
        double total = 0;
        for (const qint64 mid : mids) {
            for (sqlite3_stmt* s : { _sum, _row }) {
                if (s == _row && !row)
                    continue;
                sqlite3_bind_int64(s, 1, mid);
                while (sqlite3_step(s) == SQLITE_ROW)
                    total += sqlite3_column_double(s, 0);
                sqlite3_reset(s);
            }
        }
        return total;
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _sum = nullptr;
    sqlite3_stmt* _row = nullptr;
};

double stockIn(const ItemList& list, qint64 mid)
{
    for (const ItemView& v : *list) {
        if (v.mat.mid == mid)
            return v.stock;
    }
    return 0;
}

// Rounds of a Save of twenty lines (one of each of twenty items spread over the catalogue, a new
// spread each round) through the posting path. From the Save's answer (its commit): until the
// catalogue answers with the stock the sale left; and, in the next round's sale, a code of one of
// its items scanned at once, while the catalogue takes the new stock. The floors run in turns with
// them on their own connection: the twenty sums, and the scanned item's row and sum. With
// `holdBefore` the answer before each Save is held on across the next one (a screen that keeps an
// older list); without, each answer is let go of once the next is taken, as the screens' streams do.
void afterSaveRows(AppDatabase& db, const QString& file, int rounds, bool holdBefore)
{
    const ItemList list = wait(db.catalogue().catalog());
    if (list->size() < 40)
        return;
    RawSums raw(file);
    qint64 number = 900000;
    std::vector<double> currentMs;
    std::vector<double> currentFloorMs;
    std::vector<double> scanMs;
    std::vector<double> scanFloorMs;
    const double cpuBefore = cpuMs();
    const long residentBefore = ownResidentKiB();
    const long peakBefore = peakKiB();
    for (int r = 0; r < rounds; ++r) {
        std::vector<qint64> mids;
        for (size_t i = 0; i < 20; ++i)
            mids.push_back((*list)[(i * list->size() / 20 + size_t(r) * 7) % list->size()].mat.mid);
        ItemList before = wait(db.catalogue().catalog());
        const double was = stockIn(before, mids.front());
        if (!holdBefore)
            before.reset();
        postSale(db, mids, number);
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        const ItemList now = wait(db.catalogue().catalog());
        currentMs.push_back(msSince(t));
        if (stockIn(now, mids.front()) != was - 1.0) {
            std::fprintf(stderr, "the catalogue missed the sale of round %d\n", r);
            std::exit(1);
        }
        t.restart();
        raw.sums(mids);
        currentFloorMs.push_back(msSince(t));

        // A code of the sale scanned right after it.
        size_t at = (size_t(r) * 131 + 3) % list->size();
        while (std::find(mids.begin(), mids.end() - 1, (*list)[at].mat.mid) != mids.end() - 1)
            at = (at + 1) % list->size();
        const ItemView& scanned = (*list)[at];
        std::vector<qint64> withScanned = mids;
        withScanned.back() = scanned.mat.mid;
        const double scannedWas = stockIn(wait(db.catalogue().catalog()), scanned.mat.mid);
        postSale(db, withScanned, number);
        QCoreApplication::processEvents();
        // What the tiles' stream does at the notice: the catalogue starts taking the new stock.
        const QFuture<ItemList> restocking = db.catalogue().catalog();
        t.restart();
        const ItemViews found = wait(db.catalogue().itemsByCode(scanned.mat.code));
        scanMs.push_back(msSince(t));
        const bool right = std::any_of(found.begin(), found.end(),
            [&](const ItemView& v) { return v.mat.mid == scanned.mat.mid && v.stock == scannedWas - 1.0; });
        if (!right) {
            std::fprintf(stderr, "the scan of round %d missed the sale\n", r);
            std::exit(1);
        }
        t.restart();
        raw.sums({ scanned.mat.mid }, true);
        scanFloorMs.push_back(msSince(t));
        wait(restocking);
    }
    // What is left to do in the background is part of the Saves' cost.
    tavlo::backgroundPool().waitForDone();
    const int saves = 2 * rounds;
    const double cpu = cpuMs() - cpuBefore;
    std::printf("%s:\n",
        holdBefore ? "the answer before each Save held across the next"
                   : "each answer let go of once the next is taken");
    printRow("catalogue current after a Save of 20 lines", figuresOf(currentMs), figuresOf(currentFloorMs));
    printRow("a code of that sale scanned right after it", figuresOf(scanMs), figuresOf(scanFloorMs));
    std::printf(
        "%d Saves: %.1f ms of CPU a Save (every thread); resident memory %+.1f MB over them, peak %+.1f "
        "MB\n",
        saves, cpu / saves, double(ownResidentKiB() - residentBefore) / 1024.0,
        double(peakKiB() - peakBefore) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool fromFile = given.endsWith(QLatin1String(".sqlite"));
    int count = given.isEmpty() ? 100000 : (fromFile ? 0 : given.toInt());
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15;
    if ((!fromFile && count <= 0) || (fromFile && !QFile::exists(given)) || rounds <= 0) {
        std::fprintf(stderr, "usage: catalogue_bench [items | file.sqlite] [rounds]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    if (fromFile && !QFile::copy(given, file)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
        return 1;
    }
    AppDatabase db(file);

    QElapsedTimer t;
    t.start();
    if (fromFile) {
        count = int(wait(db.run(
            [](DbContext& c) { return c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(); })));
        std::printf("file: %s (opened in %.0f ms)\n", qPrintable(given), msSince(t));
    } else {
        fill(db, count);
        std::printf("items: %d (filled in %.0f ms)\n", count, msSince(t));
    }

    t.restart();
    wait(db.run(
        [](DbContext& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMats")).toInt(); }));
    std::printf("round trip to the worker: %.1f ms\n", msSince(t));
    t.restart();
    wait(db.stock().stockLevels());
    std::printf("stock levels: %.1f ms\n", msSince(t));

    t.restart();
    const ItemList list = wait(db.catalogue().catalog());
    std::printf("catalogue, first load: %.1f ms (%zu items)\n", msSince(t), list->size());

    t.restart();
    const ItemList kept = wait(db.catalogue().catalog());
    std::printf("catalogue, kept answer: %.3f ms (same list: %s)\n", msSince(t), kept == list ? "yes" : "no");

    t.restart();
    const ItemList found = db.catalogue().filterItems(list, QStringLiteral("item 99"), 0);
    std::printf("search, first (builds the keys): %.1f ms (%zu found)\n", msSince(t), found->size());
    t.restart();
    const ItemList again = db.catalogue().filterItems(list, QStringLiteral("صنف رقم 12"), 0);
    std::printf("search, keys kept: %.1f ms (%zu found)\n", msSince(t), again->size());

    // The code index came with the catalogue: the first lookup costs what any other does.
    const QString firstCode = list->empty() ? QString() : (*list)[list->size() / 2].mat.code;
    t.restart();
    wait(db.catalogue().itemByCode(firstCode));
    std::printf("code lookup, first after the load: %.3f ms\n", msSince(t));

    const int lookups = 10000;
    int hits = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        const int n = 1 + (i * 37) % count;
        if (wait(db.catalogue().itemByCode(QStringLiteral("62%1").arg(n, 10, 10, QLatin1Char('0')))))
            ++hits;
    }
    std::printf("code lookup: %.2f us each (%d of %d found)\n", msSince(t) * 1000.0 / lookups, hits, lookups);

    hits = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        if (wait(db.catalogue().itemByNumber(QString::number(1 + (i * 37) % count))))
            ++hits;
    }
    std::printf(
        "item-number lookup: %.2f us each (%d of %d found)\n", msSince(t) * 1000.0 / lookups, hits, lookups);

    afterSaveRows(db, file, rounds, false);
    afterSaveRows(db, file, rounds, true);

    // Without a kept catalogue a lookup reads the file.
    wait(db.run([](DbContext& c) {
        c.execute(
            QStringLiteral("UPDATE tblMats SET ENa = ENa WHERE MID = 1"), {}, { QStringLiteral("tblMats") });
    }));
    t.restart();
    wait(db.catalogue().itemByCode(QStringLiteral("620000000002")));
    std::printf("code lookup from the file: %.2f ms\n", msSince(t));

    wait(db.close());
    return 0;
}
