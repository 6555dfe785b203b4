// Times the item catalogue over a database of many items: the first load, a kept answer, a search
// and the lookups by code and by item number. Usage: catalogue_bench [items] (default 100000).
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue.h"
#include "tavlo/db/schema/tables.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace tavlo::db;

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: catalogue_bench [items]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    AppDatabase db(dir.filePath(QStringLiteral("bench.sqlite")));

    QElapsedTimer t;
    t.start();
    fill(db, count);
    std::printf("items: %d (filled in %.0f ms)\n", count, msSince(t));

    t.restart();
    wait(db.run(
        [](DbContext& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMats")).toInt(); }));
    std::printf("round trip to the worker: %.1f ms\n", msSince(t));
    t.restart();
    wait(db.stockLevels());
    std::printf("stock levels: %.1f ms\n", msSince(t));

    t.restart();
    const ItemList list = wait(db.catalog());
    std::printf("catalogue, first load: %.1f ms (%zu items)\n", msSince(t), list->size());

    t.restart();
    const ItemList kept = wait(db.catalog());
    std::printf("catalogue, kept answer: %.3f ms (same list: %s)\n", msSince(t), kept == list ? "yes" : "no");

    t.restart();
    const ItemList found = db.filterItems(list, QStringLiteral("item 99"), 0);
    std::printf("search, first (builds the keys): %.1f ms (%zu found)\n", msSince(t), found->size());
    t.restart();
    const ItemList again = db.filterItems(list, QStringLiteral("صنف رقم 12"), 0);
    std::printf("search, keys kept: %.1f ms (%zu found)\n", msSince(t), again->size());

    // The first lookup builds the code index of the kept catalogue.
    t.restart();
    wait(db.itemByCode(QStringLiteral("620000000001")));
    std::printf("code lookup, first (builds the index): %.1f ms\n", msSince(t));

    const int lookups = 10000;
    int hits = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        const int n = 1 + (i * 37) % count;
        if (wait(db.itemByCode(QStringLiteral("62%1").arg(n, 10, 10, QLatin1Char('0')))))
            ++hits;
    }
    std::printf("code lookup: %.2f us each (%d of %d found)\n", msSince(t) * 1000.0 / lookups, hits, lookups);

    hits = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        if (wait(db.itemByNumber(QString::number(1 + (i * 37) % count))))
            ++hits;
    }
    std::printf(
        "item-number lookup: %.2f us each (%d of %d found)\n", msSince(t) * 1000.0 / lookups, hits, lookups);

    // Without a kept catalogue a lookup reads the file.
    wait(db.run([](DbContext& c) {
        c.execute(
            QStringLiteral("UPDATE tblMats SET ENa = ENa WHERE MID = 1"), {}, { QStringLiteral("tblMats") });
    }));
    t.restart();
    wait(db.itemByCode(QStringLiteral("620000000002")));
    std::printf("code lookup from the file: %.2f ms\n", msSince(t));

    wait(db.close());
    return 0;
}
