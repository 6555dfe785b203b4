// Peak memory of the data layer alone with the catalogue of a shop loaded:
//   memory_bench [--cache KiB] folder
// opens folder/perf_items.sqlite (made by perf_bench; only read here), reaches what home reads,
// loads the catalogue and searches once, printing the peak resident size after each step. The
// program links the data layer only, so the figures are not raised by the widget, PDF and print
// libraries the timing program loads for its counter rows (about 18 MB of mapped code at start);
// the split into the process's own memory and mapped files tells the two apart.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/start_probe.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

using tavlo::tools::wait;

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The resident size now, as the process's own memory and as mapped files, in KiB.
struct Resident {
    long own = 0;
    long files = 0;
};

Resident residentNow()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kib
            = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong(); };
        if (line.startsWith("RssAnon:"))
            r.own = kib();
        else if (line.startsWith("RssFile:"))
            r.files = kib();
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int cacheKiB = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--cache")); at >= 0) {
        cacheKiB = at + 1 < args.size() ? args.at(at + 1).toInt() : 0;
        if (cacheKiB <= 0) {
            std::fprintf(stderr, "--cache takes a size in KiB\n");
            return 2;
        }
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: memory_bench [--cache KiB] folder\n");
        return 2;
    }
    const QString items = QDir(args.front()).filePath(QStringLiteral("perf_items.sqlite"));
    if (!QFile::exists(items)) {
        // Making the file here would count in the peak.
        std::fprintf(stderr, "no %s: run perf_bench on this folder first\n", qPrintable(items));
        return 2;
    }

    const long start = peakKiB();
    tavlo::db::AppDatabase db(items);
    if (cacheKiB > 0) {
        wait(db.run([cacheKiB](tavlo::db::DbContext& c) {
            c.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
        }));
    }
    wait(tavlo::db::probeOpen(db));
    wait(db.ledger().currenciesKeptRead());
    const long home = peakKiB();
    const tavlo::db::ItemList list = wait(db.catalogue().catalog());
    const long loaded = peakKiB();
    const size_t found = db.catalogue().filterItemRows(list, QStringLiteral("i"), 0).size();
    const long searched = peakKiB();
    const Resident now = residentNow();
    std::printf("cache %d KiB: peak %ld KiB at start, %ld KiB at home, %ld KiB with the catalogue of %zu "
                "items, %ld KiB after a first search (%zu found); resident now %ld KiB own, %ld KiB of "
                "mapped files\n",
        cacheKiB, start, home, loaded, list->size(), searched, found, now.own, now.files);
    wait(db.close());
    return 0;
}
