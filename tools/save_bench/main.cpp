// Times a Save (a 20-line sale through the posting path) where the file's upkeep meets it:
//
// - the first Saves of a fresh process, one right after the other, with every one counted (the
//   log's checkpoint once fell on one of the first dozen); floor: the same rows written raw, one
//   transaction a sale, in the same journal and sync level with SQLite's own automatic checkpoint,
//   in a fresh process of its own; the two take turns at going first;
// - Saves made while a manual backup copies a large file, each from its call to its answer;
//   floor: the same Saves with no backup running. The backup itself beside a raw VACUUM INTO and a
//   plain copy of the file with a sync, taking turns.
//
//   save_bench [saves] [megabytes] [rounds]   (defaults: 60, 1024, 3; 0 saves leaves out the first)
//
// A Save's time is split into the write of its log, its commit's sync and the rest (the worker's
// queue and work), as the connections' file layer timed them.
//
// Runs on files made in a temporary folder: a shop of 2,000 items in stock, and a copy of it
// grown to `megabytes` with pictures.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/file_replace.h"
#include "tools/save_bench/sync_clock.h"
#include "tools/support/bench_figures.h"
#include "tools/support/shop_items.h"
#include "tools/support/timing_rows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tavlo;
using tavlo::tools::Figures;
using tavlo::tools::msSince;

namespace {

constexpr int kItems = 2000;
constexpr int kLines = 20;

// The parts of a Save's time (ms): the log's write, the commit's sync, the rest.
struct SaveSplit {
    Figures write;
    Figures sync;
    Figures rest;

    // Adds a Save that took `ms` since `before`.
    void add(const sync_clock::Totals& before, double ms)
    {
        const sync_clock::Totals after = sync_clock::now();
        const double w = double(after.walWriteNs - before.walWriteNs) / 1e6;
        const double s = double(after.walSyncNs - before.walSyncNs) / 1e6;
        write.add(w);
        sync.add(s);
        rest.add(std::max(0.0, ms - w - s));
    }
    void print(const char* what) const
    {
        if (sync.count() == 0)
            return;
        std::printf("    %-50s log write %5.2f / %7.2f   sync %6.2f / %7.2f   rest %6.2f / %7.2f ms\n", what,
            write.median(), write.worst(), sync.median(), sync.worst(), rest.median(), rest.worst());
    }
};

std::vector<qint64> saleItems(int sale)
{
    std::vector<qint64> mids;
    for (int i = 0; i < kLines; ++i)
        mids.push_back(1 + (sale * kLines + i * 7) % kItems);
    return mids;
}

void removeWithCompanions(const QString& file)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal", "-wal.id" })
        QFile::remove(file + QLatin1String(suffix));
}

void copyFresh(const QString& from, const QString& to)
{
    removeWithCompanions(to);
    QFile::copy(from, to);
}

// A raw connection, failing loudly.
class Raw {
public:
    explicit Raw(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &_db) != SQLITE_OK)
            die("open");
    }
    ~Raw() { sqlite3_close(_db); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            die(sql);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &st, nullptr) != SQLITE_OK)
            die(sql);
        return st;
    }
    void step(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            die(sqlite3_sql(st));
        sqlite3_reset(st);
    }
    [[noreturn]] void die(const char* what)
    {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(_db));
        std::exit(2);
    }

private:
    sqlite3* _db = nullptr;
};

void bindText(sqlite3_stmt* st, int i, const QByteArray& text)
{
    sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The floor of a Save: the sale's head and lines inserted in one transaction, synced at commit;
// `saves` of them, or with `until`, one every 20 ms until it is set, numbered from `first`.
std::vector<double> rawSaves(const QString& file, int saves, const std::atomic<bool>* until = nullptr,
    qint64 first = 900000, SaveSplit* split = nullptr)
{
    Raw raw(file);
    raw.exec("PRAGMA journal_mode = WAL");
    raw.exec("PRAGMA synchronous = FULL");
    raw.exec("SELECT COUNT(*) FROM tblMats");
    sqlite3_stmt* head
        = raw.prepare("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, "
                      "TaxTotal, PrzWithTax, Dis, Total, LTotal, Wid) VALUES (?, 22, ?, ?, 1, ?, 0, "
                      "0, 0, ?, ?, 1)");
    sqlite3_stmt* move
        = raw.prepare("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                      "Price, Price1, Mode, WID) VALUES (?, ?, 22, ?, ?, ?, 1, 10, 100, -1, 1)");
    std::vector<double> ms;
    for (int s = 0; until ? !until->load() : s < saves; ++s) {
        if (until && s > 0)
            QThread::msleep(20);
        QElapsedTimer t;
        t.start();
        const sync_clock::Totals before = sync_clock::now();
        const QByteArray guid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const qint64 date = QDateTime::currentSecsSinceEpoch();
        raw.exec("BEGIN");
        int ord = 0;
        for (const qint64 mid : saleItems(s)) {
            bindText(move, 1, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
            bindText(move, 2, guid);
            sqlite3_bind_int64(move, 3, mid);
            sqlite3_bind_int(move, 4, ord++);
            sqlite3_bind_int64(move, 5, date);
            raw.step(move);
        }
        bindText(head, 1, guid);
        sqlite3_bind_int64(head, 2, first + s);
        sqlite3_bind_int64(head, 3, date);
        for (int i : { 4, 5, 6 })
            sqlite3_bind_double(head, i, 10.0 * kLines);
        raw.step(head);
        raw.exec("COMMIT");
        ms.push_back(msSince(t));
        if (split)
            split->add(before, ms.back());
    }
    sqlite3_finalize(head);
    sqlite3_finalize(move);
    return ms;
}

// The program's first Saves in this process, the file opened before them as at a start.
std::vector<double> programSaves(const QString& file, int saves)
{
    db::AppDatabase database(file);
    database.counts().waitForFinished();
    qint64 number = 900000;
    std::vector<double> ms;
    for (int s = 0; s < saves; ++s) {
        QElapsedTimer t;
        t.start();
        tools::postSale(database, saleItems(s), number);
        ms.push_back(msSince(t));
    }
    database.close().waitForFinished();
    return ms;
}

// A child's figures, one a line.
std::vector<double> inChild(const QString& work, const QString& file, int saves)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { work, file, QString::number(saves) });
    child.waitForFinished(-1);
    std::vector<double> ms;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            ms.push_back(line.toDouble());
    }
    if (child.exitCode() != 0 || int(ms.size()) != saves) {
        std::fprintf(stderr, "the child %s failed\n", qPrintable(work));
        std::exit(2);
    }
    return ms;
}

// A round's figures, with the worst Save's place among them (1 is the process's first).
void printRound(const char* what, const Figures& f)
{
    const auto& v = f.samples();
    const auto worst = std::max_element(v.begin(), v.end());
    std::printf("    %-40s median %7.2f ms   worst %7.2f ms (Save %2d)   worst/median %5.2fx\n", what,
        f.median(), f.worst(), int(worst - v.begin()) + 1, f.median() > 0 ? f.worst() / f.median() : 0.0);
}

void printSaves(const char* what, const Figures& f)
{
    std::printf("  %-52s median %8.2f ms   worst %8.2f ms   worst/median %5.2fx\n", what, f.median(),
        f.worst(), f.median() > 0 ? f.worst() / f.median() : 0.0);
}

void freshProcessSaves(const QString& shop, const QString& folder, int saves, int rounds)
{
    std::printf("The first %d Saves of a fresh process, %d rounds\n", saves, rounds);
    const QString work = folder + QStringLiteral("/work.sqlite");
    Figures program;
    Figures floor;
    double worstRatio = 0;
    auto runProgram = [&] {
        copyFresh(shop, work);
        const Figures f(inChild(QStringLiteral("--saves"), work, saves));
        worstRatio = std::max(worstRatio, f.worst() / f.median());
        printRound("program, this round", f);
        for (double v : f.samples())
            program.add(v);
    };
    auto runFloor = [&] {
        copyFresh(shop, work);
        const Figures f(inChild(QStringLiteral("--raw"), work, saves));
        printRound("floor, this round", f);
        for (double v : f.samples())
            floor.add(v);
    };
    tools::takeTurns(rounds, runProgram, runFloor);
    printSaves("Save, 20 lines, every one of a fresh process", program);
    printSaves("floor: the same rows raw, fresh process", floor);
    std::printf("  the worst round's worst/median: %.2fx (goal <= 4x)\n", worstRatio);
}

// A copy of the shop grown to `megabytes` with pictures.
void growShop(const QString& shop, const QString& big, int megabytes)
{
    copyFresh(shop, big);
    Raw raw(big);
    raw.exec("PRAGMA journal_mode = WAL");
    raw.exec("BEGIN");
    sqlite3_stmt* st = raw.prepare("INSERT INTO tblMatImage (Mid, pName, Image) VALUES (?, 'Pic1', "
                                   "hex(randomblob(524288)))");
    for (int i = 0; i < megabytes; ++i) {
        sqlite3_bind_int64(st, 1, 1 + i % kItems);
        raw.step(st);
    }
    sqlite3_finalize(st);
    raw.exec("COMMIT");
    raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void savesDuringBackup(const QString& shop, const QString& folder, int megabytes, int rounds)
{
    const QString big = folder + QStringLiteral("/big.sqlite");
    growShop(shop, big, megabytes);
    std::printf("Saves during a manual backup of a %.2f GB file, %d rounds\n",
        double(QFile(big).size()) / (1 << 30), rounds);
    const QString target = folder + QStringLiteral("/backup.sqlite");
    db::AppDatabase database(big);
    qint64 number = 900000;
    int sale = 0;
    tools::postSale(database, saleItems(sale++), number); // opens the file
    Figures during;
    Figures quiet;
    Figures backup;
    Figures vacuum;
    Figures copy;
    Figures rawDuring;
    qint64 rawNumber = 2000000;
    SaveSplit duringSplit;
    SaveSplit quietSplit;
    SaveSplit rawSplit;
    auto timedSave = [&](Figures& into, SaveSplit& split) {
        QElapsedTimer t;
        t.start();
        const sync_clock::Totals before = sync_clock::now();
        tools::postSale(database, saleItems(sale++), number);
        into.add(msSince(t));
        split.add(before, into.samples().back());
    };
    auto program = [&] {
        removeWithCompanions(target);
        QElapsedTimer t;
        t.start();
        QFuture<void> copied = database.backupTo(target);
        std::vector<std::pair<double, double>> at; // each Save's start into the backup, and its time
        while (!copied.isFinished()) {
            const double start = msSince(t);
            timedSave(during, duringSplit);
            at.emplace_back(start, during.samples().back());
            QThread::msleep(20);
        }
        copied.waitForFinished();
        backup.add(msSince(t));
        std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::printf("    the slowest Saves of a backup of %.0f ms:", backup.samples().back());
        for (std::size_t k = 0; k < std::min<std::size_t>(3, at.size()); ++k)
            std::printf(" %.1f ms at %.0f ms;", at[k].second, at[k].first);
        std::printf("\n");
        for (int i = 0; i < 20; ++i) {
            timedSave(quiet, quietSplit);
            QThread::msleep(20);
        }
    };
    auto floor = [&] {
        removeWithCompanions(target);
        {
            // Raw Saves on a connection of their own while a raw VACUUM INTO copies the file.
            std::atomic<bool> copied { false };
            std::vector<double> ms;
            std::thread saver([&] { ms = rawSaves(big, 0, &copied, rawNumber, &rawSplit); });
            {
                Raw raw(big);
                const QByteArray sql = "VACUUM INTO '" + target.toUtf8() + "'";
                raw.exec(sql.constData());
            }
            copied = true;
            saver.join();
            rawNumber += qint64(ms.size()) + 1;
            for (const double v : ms)
                rawDuring.add(v);
        }
        removeWithCompanions(target);
        {
            QElapsedTimer t;
            t.start();
            Raw raw(big);
            const QByteArray sql = "VACUUM INTO '" + target.toUtf8() + "'";
            raw.exec(sql.constData());
            vacuum.add(msSince(t));
        }
        removeWithCompanions(target);
        QElapsedTimer t;
        t.start();
        db::copyFileFlushed(big, target);
        copy.add(msSince(t));
    };
    tools::takeTurns(rounds, program, floor);
    database.close().waitForFinished();
    printSaves("Save, 20 lines, during the backup (call to answer)", during);
    printSaves("floor: the same Save with no backup running", quiet);
    printSaves("floor: raw Saves during a raw VACUUM INTO", rawDuring);
    std::printf("  each part's median / worst:\n");
    duringSplit.print("Save during the backup");
    quietSplit.print("Save with no backup running");
    rawSplit.print("raw Save during a raw VACUUM INTO");
    tools::printRow("the backup, call to the copy in place", backup.samples());
    tools::printRow("floor: raw VACUUM INTO of the same file", vacuum.samples());
    tools::printRow("floor: the file copied and synced", copy.samples());
    std::printf("(%zu Saves during %zu backups)\n", during.count(), backup.count());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sync_clock::install();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && (args[0] == QLatin1String("--saves") || args[0] == QLatin1String("--raw"))) {
        const int saves = args[2].toInt();
        const std::vector<double> ms
            = args[0] == QLatin1String("--saves") ? programSaves(args[1], saves) : rawSaves(args[1], saves);
        for (double v : ms)
            std::printf("%.4f\n", v);
        return 0;
    }
    const int saves = args.size() > 0 ? args[0].toInt() : 60;
    const int megabytes = args.size() > 1 ? args[1].toInt() : 1024;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir folder;
    db::AppDirs::setSupportDir(folder.path());
    const QString shop = folder.filePath(QStringLiteral("shop.sqlite"));
    {
        db::AppDatabase database(shop);
        tools::ShopItems items;
        items.count = kItems;
        items.balance = [](int) { return 1e6; };
        items.price1 = 10;
        tools::fillItems(database, items);
        database.close().waitForFinished();
    }
    if (saves > 0)
        freshProcessSaves(shop, folder.path(), saves, rounds);
    if (megabytes > 0)
        savesDuringBackup(shop, folder.path(), megabytes, rounds);
    return 0;
}
