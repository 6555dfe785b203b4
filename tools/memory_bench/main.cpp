// Peak memory of the data layer alone with the catalogue of a shop loaded:
//   memory_bench [--cache KiB] [--rounds N] folder   (5 rounds unless told)
// opens folder/perf_items.sqlite (made by perf_bench; only read here), reaches what home reads,
// loads the catalogue and searches once, printing the peak resident size after each step. The
// program links the data layer only, so the figures are not raised by the widget, PDF and print
// libraries the timing program loads for its counter rows (about 18 MB of mapped code at start);
// the split into the process's own memory and mapped files tells the two apart. Beside it, the
// floor: the same file opened straight through SQLite and what a first load must hold at the
// least (floor_catalogue.h). Each round runs both, each in a fresh process of its own (this
// program started again with --child), taking turns at going first; the row compares what the
// load added to the peak.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/start_probe.h"
#include "tools/memory_bench/floor_catalogue.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

// One round's figures, in KiB: the peak once the file is open (what home reads is read), and once
// the catalogue is loaded.
struct Peaks {
    long open = 0;
    long loaded = 0;
};

// The program's side in this fresh process: prints its figures, the last line "peaks OPEN LOADED".
int programChild(const QString& items, int cacheKiB)
{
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
    std::printf("peaks %ld %ld\n", home, loaded);
    return 0;
}

// The floor's side in this fresh process.
int floorChild(const QString& items, int cacheKiB)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(items).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(items));
        return 1;
    }
    if (cacheKiB > 0) {
        const QByteArray pragma = QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB).toUtf8();
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "SELECT * FROM tblCList", nullptr, nullptr, nullptr);
    const long open = peakKiB();
    const std::unique_ptr<tavlo::tools::FloorCatalogue> kept = tavlo::tools::loadFloorCatalogue(db);
    const long loaded = peakKiB();
    sqlite3_close(db);
    if (!kept) {
        std::fprintf(stderr, "the floor's load failed\n");
        return 1;
    }
    std::printf("peaks %ld %ld\n", open, loaded);
    return 0;
}

// Runs one side in a fresh process; its figures, and its other lines in `said`.
Peaks runChild(const QString& side, const QStringList& pass, QString* said)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), QStringList { QStringLiteral("--child"), side } + pass);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s child failed\n", qPrintable(side));
        std::exit(1);
    }
    Peaks peaks;
    for (const QString& line :
        QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("peaks "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            peaks.open = parts.value(1).toLong();
            peaks.loaded = parts.value(2).toLong();
        } else if (said && !line.isEmpty()) {
            *said += line + QLatin1Char('\n');
        }
    }
    return peaks;
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figuresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.back() };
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
    int rounds = 5;
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0) {
        rounds = at + 1 < args.size() ? args.at(at + 1).toInt() : 0;
        if (rounds <= 0) {
            std::fprintf(stderr, "--rounds takes a number\n");
            return 2;
        }
        args.remove(at, 2);
    }
    QString child;
    if (const qsizetype at = args.indexOf(QStringLiteral("--child")); at >= 0 && at + 1 < args.size()) {
        child = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: memory_bench [--cache KiB] [--rounds N] folder\n");
        return 2;
    }
    const QString items = QDir(args.front()).filePath(QStringLiteral("perf_items.sqlite"));
    if (!QFile::exists(items)) {
        // Making the file here would count in the peak.
        std::fprintf(stderr, "no %s: run perf_bench on this folder first\n", qPrintable(items));
        return 2;
    }
    if (child == QLatin1String("program"))
        return programChild(items, cacheKiB);
    if (child == QLatin1String("floor"))
        return floorChild(items, cacheKiB);

    QStringList pass { args.front() };
    if (cacheKiB > 0)
        pass << QStringLiteral("--cache") << QString::number(cacheKiB);
    std::vector<double> program;
    std::vector<double> floor;
    for (int r = 0; r < rounds; ++r) {
        QString said;
        Peaks p;
        Peaks f;
        if (r % 2 == 1)
            f = runChild(QStringLiteral("floor"), pass, nullptr);
        p = runChild(QStringLiteral("program"), pass, r == 0 ? &said : nullptr);
        if (r % 2 == 0)
            f = runChild(QStringLiteral("floor"), pass, nullptr);
        if (r == 0)
            std::printf("%s", qPrintable(said));
        program.push_back(double(p.loaded - p.open) / 1024.0);
        floor.push_back(double(f.loaded - f.open) / 1024.0);
    }
    const Figures p = figuresOf(program);
    const Figures f = figuresOf(floor);
    std::printf("peak added by the first catalogue load, %d rounds: median %.1f MB, worst %.1f MB; floor "
                "median %.1f MB, worst %.1f MB; ratio %.2fx\n",
        rounds, p.median, p.worst, f.median, f.worst, f.median > 0 ? p.median / f.median : 0.0);
    return 0;
}
