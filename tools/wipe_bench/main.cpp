// Times the bulk delete on the generated year (report_gen's file: 100,000 invoices, about 1,000,000
// moves): wipeCounts, and wipe(sales) with its FIFO re-cost. Beside it, the floor: the same deletes
// and the re-cost's reads of the remaining moves, run raw through sqlite3 on another copy of the
// same file in one transaction. Each run starts from a fresh copy of a costed year.
//
//   wipe_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// Run report_gen first; the file is only read.
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/wipe/wipe_types.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// Nanoseconds keep the fraction that elapsed() would cut off: 1,500,000 ns gives 1.5.
double wipeBenchMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's runs stay in the order they were made. There must be at
// least one value; main sees to that by never doing fewer than one run.
void wipeBenchRow(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-40s median %9.1f ms   worst %9.1f ms\n", what, values[values.size() / 2], values.back());
}

// With an even number of runs this is the upper of the two middle ones: 10, 20, 30 and 40 give 30.
// The rows print the same choice, so the ratio at the end agrees with them.
double wipeBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// QFile::copy does not overwrite, so the old target goes first. Its -wal and -shm go too, or
// SQLite could find a former run's log beside the new file. Only the main file is copied: the
// source must be closed, with nothing left in a log of its own.
bool wipeBenchCopy(const QString& from, const QString& to)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(to + suffix);
    return QFile::copy(from, to);
}

// The raw connection of the floor.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &_db) != SQLITE_OK)
            throw std::runtime_error("open failed");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        // SQLite sets foreign key enforcement per connection, so it is asked for here; the raw
        // deletes then bear the cost of the checks as well.
        exec("PRAGMA foreign_keys = ON");
    }
    // sqlite3_close refuses while a statement is still open, so read() and ids() finalize theirs
    // before they return.
    ~RawDb() { sqlite3_close(_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The message belongs to SQLite's allocator: it is copied before it is freed, and the
            // exception carries the copy.
            const std::string message = error ? error : "failed";
            sqlite3_free(error);
            throw std::runtime_error(message + ": " + sql);
        }
    }
    // Steps the statement to its end with the ids bound, touching every column of every row as a
    // reader would; returns the rows.
    qint64 read(const std::string& sql, const std::vector<qint64>& ids, bool asKeys = false)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(_db)) + ": " + sql);
        std::vector<std::string> keys;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (asKeys) {
                // Parameters count from 1, the ids from 0. As keys, the ids 7 and 9 are bound as
                // "fifoOpen:7" and "fifoOpen:9"; SQLITE_TRANSIENT has SQLite take its own copy, so
                // the vector may move its strings as it grows.
                keys.push_back("fifoOpen:" + std::to_string(ids[i]));
                sqlite3_bind_text(stmt, int(i + 1), keys.back().c_str(), -1, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, int(i + 1), ids[i]);
            }
        }
        qint64 rows = 0;
        // Volatile, so that the compiler cannot drop the additions as unused. Text adds its length
        // in bytes, anything else its value as a double, and a NULL adds 0.
        volatile double sink = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    sink = sink + double(sqlite3_column_bytes(stmt, c));
                else
                    sink = sink + sqlite3_column_double(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    std::vector<qint64> ids(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr);
        std::vector<qint64> out;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* _db = nullptr;
};

// The marks of an IN list: 3 gives "?,?,?".
std::string wipeBenchMarks(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i ? ",?" : "?";
    return s;
}

// The deletes of wipe(sales), then what the re-cost reads of every item, 400 at a time.
qint64 rawSalesWipe(const QString& path)
{
    RawDb raw(path);
    // Takes the write lock at once instead of at the first change. If a later step throws, the
    // connection closes without a commit and SQLite rolls the work back.
    raw.exec("BEGIN IMMEDIATE");
    raw.read("SELECT (SELECT COUNT(*) FROM tblSaleInvoice WHERE IsDelete = 0) + (SELECT COUNT(*) FROM "
             "tblTavloHeld WHERE IType IN (22, 23))",
        {});
    // This and the next two statements find their rows through tblSaleInvoice, so they must run
    // before it is emptied; afterwards their subqueries would match nothing.
    raw.exec("UPDATE tblTakePayment SET InvGuid = NULL WHERE InvGuid IN (SELECT Guid FROM tblSaleInvoice)");
    raw.exec("DELETE FROM tblTavloSample WHERE Guid IN (SELECT Guid FROM tblSaleInvoice)");
    raw.exec(
        "DELETE FROM tblMatMoves WHERE IType IN (22, 23) OR GUID_Mat IN (SELECT Guid FROM tblSaleInvoice)");
    raw.exec("DELETE FROM tblSaleInvoice");
    raw.exec("DELETE FROM tblTavloHeld WHERE IType IN (22, 23)");
    const std::vector<qint64> all = raw.ids("SELECT MID FROM tblMats");
    qint64 moves = 0;
    // 1,000 items make chunks of 400, 400 and 200; std::min keeps the last one inside the vector.
    for (size_t start = 0; start < all.size(); start += 400) {
        const std::vector<qint64> chunk(
            all.begin() + qsizetype(start), all.begin() + qsizetype(std::min(all.size(), start + 400)));
        const std::string in = wipeBenchMarks(chunk.size());
        raw.read(
            "SELECT m.MID, m.FBalance, m.IsMat, p.Price1, p.Price3 FROM tblMats m LEFT JOIN tblMatPrices p "
            "ON p.MID = m.MID WHERE m.MID IN ("
                + in + ")",
            chunk);
        // The same ids, bound this time as text keys.
        raw.read("SELECT Key, Value FROM tblTavloMeta WHERE Key IN (" + in + ")", chunk, true);
        // The CASE lets only types 20 and 21 look for a purchase invoice and only type 23 a sale
        // invoice; for other types it is NULL, which equals nothing, and the joined columns stay
        // NULL. Only the rows of this read are counted as moves.
        moves += raw.read(
            "SELECT m.VID, m.MID, m.IType, m.Mode, m.Quant, m.Price, m.Dis, m.TaxTotal, m.GUID_Mat, "
            "m.Price1, "
            "m.Vdate, b.Guid, b.PrzWithTax, b.Dis, b.MatTotal, b.TaxTotal, b.Rate, COALESCE(b.Ret_Guid, "
            "s.Ret_Guid) "
            "FROM tblMatMoves m LEFT JOIN tblBayInvoice b ON b.Guid = CASE WHEN m.IType IN (20, 21) THEN "
            "m.GUID_Mat END LEFT JOIN tblSaleInvoice s ON s.Guid = CASE WHEN m.IType = 23 THEN m.GUID_Mat "
            "END "
            "WHERE m.IsDelete = 0 AND m.Mode <> 0 AND m.IType IN (20, 21, 22, 23, 120, 122) AND m.MID IN ("
                + in + ")",
            chunk);
    }
    // The commit falls inside the caller's timing, so the floor includes making the deletes
    // durable.
    raw.exec("COMMIT");
    return moves;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::pinLocalZone(); // as the program does
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each run shows as it ends
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString year
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    // An argument that is not a number reads as 0 and is raised to 1, so the lists of times are
    // never empty.
    const int runs = std::max(1, args.size() > 2 ? args[2].toInt() : 5);
    if (!QFile::exists(year)) {
        std::fprintf(stderr, "%s is missing: run report_gen first\n", qPrintable(year));
        return 1;
    }
    // Removes the folder and the three databases in it when main returns.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.sqlite"));
    const QString work = dir.filePath(QStringLiteral("work.sqlite"));
    const QString floor = dir.filePath(QStringLiteral("floor.sqlite"));

    // The year as a shop has it: opened by the program once and costed.
    QElapsedTimer t;
    t.start();
    // All later copies come from base, so the costing is done once and the year's own file is
    // never opened as a database.
    if (!wipeBenchCopy(year, base))
        return 1;
    {
        AppDatabase db(base);
        const int changed = wait(db.posting().fifoRecost());
        const AppDatabase::Counts counts = wait(db.counts());
        std::printf("base: costed in %.1f s (%d moves changed);", t.elapsed() / 1000.0, changed);
        for (const auto& [name, n] : counts)
            std::printf(" %s %lld", qPrintable(name), qint64(n));
        std::printf("\n");
        // Must end before the loop copies base, since the copy takes the main file alone.
        wait(db.close());
    }

    std::vector<double> countsMs;
    std::vector<double> wipeMs;
    std::vector<double> floorMs;
    for (int run = 1; run <= runs; ++run) {
        // Two copies of the same base, so the program's wipe and the raw one start from equal data
        // and neither sees the other's deletes.
        if (!wipeBenchCopy(base, work) || !wipeBenchCopy(base, floor))
            return 1;
        WipeCounts n;
        int removed = 0;
        {
            AppDatabase db(work);
            wait(db.counts()); // opened, as the delete page finds it
            t.start();
            n = wait(db.health().wipeCounts());
            countsMs.push_back(wipeBenchMs(t));
            // Restarted, so the count's time is not part of the wipe's.
            t.start();
            removed = int(wipeRowTotal(wait(db.health().wipe(WipeKind::sales)), WipeKind::sales));
            wipeMs.push_back(wipeBenchMs(t));
            // Closed before the floor is timed, and before the next run replaces the file; the
            // closing is in none of the figures.
            wait(db.close());
        }
        // This time also takes in opening and closing the raw connection, which lives only inside
        // the call.
        t.start();
        const qint64 moves = rawSalesWipe(floor);
        floorMs.push_back(wipeBenchMs(t));
        std::printf(
            "run %d: wipeCounts %.1f ms (sales %lld, returns %lld, items %lld in use of %lld); "
            "wipe(sales) %.1f ms (%d removed); raw deletes and re-cost read %.1f ms (%lld moves read)\n",
            run, countsMs.back(), qint64(n.sales), qint64(n.saleReturns), qint64(n.itemsInUse),
            qint64(n.items), wipeMs.back(), removed, floorMs.back(), moves);
    }
    std::printf("%d runs:\n", runs);
    wipeBenchRow("wipeCounts", countsMs);
    wipeBenchRow("wipe(sales) with its re-cost", wipeMs);
    wipeBenchRow("raw deletes and re-cost read", floorMs);
    // The rows above sorted copies, so these lists are still in run order; sorting puts the
    // slowest run at back(). Medians of 900 and 300 ms print 3.00. The worst ratio sets the
    // slowest wipe against the slowest floor, which may come from different runs.
    std::sort(wipeMs.begin(), wipeMs.end());
    std::sort(floorMs.begin(), floorMs.end());
    std::printf("  wipe / raw: median %.2f, worst %.2f\n", wipeBenchMedian(wipeMs) / wipeBenchMedian(floorMs),
        wipeMs.back() / floorMs.back());
    return 0;
}
