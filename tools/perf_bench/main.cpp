// Times the data core at shop scale beside the raw SQLite floor, both measured in the same run on the
// same file: for each work its median and worst over many runs, the floor's median and the ratio.
//
//   perf_bench [--cache KiB] [runs] [folder]   (defaults: 7 runs, a temporary folder)
//   (peak memory: memory_bench, on a folder this program has filled; the item search sheet's own,
//   in sheet_rows.cpp, in fresh processes started again with --sheet-child)
//   --journals adds the raw post under each journal mode and sync level; --only catalogue|search|
//   sheet|start|comparison|post|counter|mover runs that work alone (mover: the first two sales after a
//   start with twenty fast movers, a second after the open with nothing loaded and again with the
//   catalogue loaded, then a fast mover's later sales); --only growth (not in the default
//   run) times a million items and the open that reconciles 100,000 openings made outside;
//   --only post-growth (not in the default run either) times saveInvoice over 30 thousand, 120
//   thousand and a million moves, with every item's FIFO tail kept and again with none kept (the
//   first sales of items without one while the worker builds them, then the sales once it has)
//
// Each row's program side and floor side are taken in turns, round after round, the program first
// in one round and the floor in the next; each does its work inside the same timed span. A first
// catalogue load, and the open with it, runs in a fresh process each time (this program started
// again with --child), the program's and the floor's alternately. A file placed in the folder as
// perf_year.sqlite (report_gen's year, say) is used instead of the one made here.
//
// --cache sets the page cache of every connection the program opens, for comparing sizes.
//
// --only counter times the invoice editor's Save of a 20-line cash sale on the year file (the path
// the counter takes, stock check and FIFO re-cost included, on items in stock so that no question
// is asked) and the time from Save to the receipt PDF ready, beside the raw inserts of the same
// sale. Runs under QT_QPA_PLATFORM=offscreen.
//
// The posts run after a full FIFO run has kept every item's tail (the steady state of a shop);
// the first sales of items without a kept tail have a row of their own.
//
// Files made: 100,000 items (a quarter with one move), and a year of 100,000 invoices of ten lines
// (1,000,000 moves) over 20,000 items, both written straight through the C API after the schema.
#include "runner/main_window.h"
#include "runner/program_arguments.h"
#include "runner/single_instance.h"
#include "tavlo/app_main.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/item_search.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/invoice_head.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/save_checks.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/invoice/invoice_editor.h"
#include "tavlo/ui/save_run.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/perf_bench/sheet_rows.h"
#include "tools/support/bench_figures.h"
#include "tools/support/floor_catalogue.h"
#include "tools/support/shop_items.h"
#include "tools/support/thread_clock.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace tavlo::db;

namespace {

using tavlo::tools::postSale;
using tavlo::tools::wait;

// The page cache asked for with --cache, in KiB; 0 leaves the connection as it opens.
int gCacheKiB = 0;

QString cachePragma()
{
    return QStringLiteral("PRAGMA cache_size = -%1").arg(gCacheKiB);
}

// Applies --cache to a database the program opened (its first job opens the connection).
void applyCache(AppDatabase& db)
{
    if (gCacheKiB > 0)
        wait(db.run([](DbContext& c) { c.execute(cachePragma()); }));
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures timeRuns(int runs, const std::function<void()>& before, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

// The program's work and the floor's taken in turns, one of each a round, the program first in
// even rounds and the floor first in odd ones, so that neither meets a file cache or a heap the
// other warmed less or more.
std::pair<Figures, Figures> timeRounds(int runs, const std::function<void()>& before,
    const std::function<void()>& work, const std::function<void()>& floorBefore,
    const std::function<void()>& floor)
{
    std::vector<double> tavloMs;
    std::vector<double> floorMs;
    for (int i = 0; i < runs; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn + i) % 2;
            const std::function<void()>& prepare = side == 0 ? before : floorBefore;
            if (prepare)
                prepare();
            QElapsedTimer t;
            t.start();
            (side == 0 ? work : floor)();
            (side == 0 ? tavloMs : floorMs).push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    return { figuresOf(tavloMs), figuresOf(floorMs) };
}

// One measured work of this program in a fresh process (see runChild), its milliseconds.
double childMs(const QStringList& args)
{
    QStringList all = QStringList { QStringLiteral("--child") } + args;
    if (gCacheKiB > 0)
        all << QStringLiteral("--cache") << QString::number(gCacheKiB);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), all);
    child.waitForFinished(-1);
    bool ok = false;
    const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !ok) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
        std::exit(1);
    }
    return ms;
}

void printRow(const char* work, Figures tavlo, Figures floor)
{
    std::printf("| %-52s | %9.2f | %9.2f | %9.2f | %6.1fx |\n", work, tavlo.median, tavlo.worst, floor.median,
        floor.median > 0 ? tavlo.median / floor.median : 0.0);
    std::fflush(stdout);
}

void printRowMicros(const char* work, Figures tavlo, Figures floor)
{
    std::printf("| %-52s | %7.2f us | %6.2f us | %6.2f us | %6.1fx |\n", work, tavlo.median * 1e3,
        tavlo.worst * 1e3, floor.median * 1e3, floor.median > 0 ? tavlo.median / floor.median : 0.0);
    std::fflush(stdout);
}

// ---- Raw SQLite

struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& path, bool readOnly = true)
    {
        // One thread a connection, as the program's worker opens its own.
        sqlite3_open_v2(path.toUtf8().constData(), &db,
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
        if (gCacheKiB > 0)
            exec(cachePragma().toUtf8().constData());
    }
    ~Raw() { sqlite3_close(db); }
    void exec(const char* sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "sql: %s: %s\n", sql, error ? error : "?");
            sqlite3_free(error);
            std::exit(1);
        }
    }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
        return s;
    }
    // Steps through every row reading every column as its own type; returns the rows.
    qint64 scan(const char* sql) const
    {
        sqlite3_stmt* s = prepare(sql);
        qint64 rows = 0;
        volatile qint64 sink = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    sink = sink + sqlite3_column_int64(s, i);
                    break;
                case SQLITE_FLOAT:
                    sink = sink + qint64(sqlite3_column_double(s, i));
                    break;
                case SQLITE_TEXT:
                    sink = sink + sqlite3_column_bytes(s, i) + *sqlite3_column_text(s, i);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(s);
        return rows;
    }
};

void makeSchema(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1String(suffix));
    AppDatabase db(path);
    wait(db.run(
        [](DbContext& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblMats")).toInt(); }));
    wait(db.close());
}

std::string guidText()
{
    return newGuid().toStdString();
}

void bindText(sqlite3_stmt* s, int i, const std::string& v)
{
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

// `fBalance`: every item's opening, written without store rows as a file filled outside the
// program would be (the next open reconciles them).
void makeItemsFile(const QString& path, int count, double fBalance = 0.0)
{
    makeSchema(path);
    Raw raw(path, false);
    raw.exec("BEGIN");
    sqlite3_stmt* mat = raw.prepare(
        "INSERT INTO tblMats (GUID, Code, ANa, ENa, FBalance, CATID) VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* price
        = raw.prepare("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, 1.5, 1.5, 2.25)");
    sqlite3_stmt* move
        = raw.prepare("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID) "
                      "VALUES (?, 'bench', 22, ?, 1, -1, 1)");
    for (int i = 1; i <= count; ++i) {
        bindText(mat, 1, guidText());
        bindText(mat, 2, QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0')).toStdString());
        bindText(mat, 3, QStringLiteral("صنف رقم %1").arg((i * 7919) % count).toStdString());
        bindText(mat, 4, QStringLiteral("Item %1").arg(i).toStdString());
        sqlite3_bind_double(mat, 5, fBalance);
        if (i % 3 == 0)
            sqlite3_bind_null(mat, 6);
        else
            sqlite3_bind_int64(mat, 6, i % 40);
        sqlite3_step(mat);
        sqlite3_reset(mat);
        const qint64 mid = sqlite3_last_insert_rowid(raw.db);
        if (i % 10 != 0) {
            sqlite3_bind_int64(price, 1, mid);
            sqlite3_step(price);
            sqlite3_reset(price);
        }
        if (i % 4 == 0) {
            bindText(move, 1, guidText());
            sqlite3_bind_int64(move, 2, mid);
            sqlite3_step(move);
            sqlite3_reset(move);
        }
    }
    sqlite3_finalize(mat);
    sqlite3_finalize(price);
    sqlite3_finalize(move);
    raw.exec("COMMIT");
}

// A year of sales (one in twenty a purchase) with ten lines each over `items` items.
void makeYearFile(const QString& path, int items, int invoices, int linesPer)
{
    makeSchema(path);
    Raw raw(path, false);
    raw.exec("BEGIN");
    sqlite3_stmt* mat = raw.prepare("INSERT INTO tblMats (GUID, ANa, Code) VALUES (?, ?, ?)");
    sqlite3_stmt* price
        = raw.prepare("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, 100, 100, 150)");
    for (int i = 0; i < items; ++i) {
        bindText(mat, 1, guidText());
        bindText(mat, 2, QStringLiteral("صنف %1").arg(i).toStdString());
        bindText(mat, 3, std::to_string(6280000000000LL + i));
        sqlite3_step(mat);
        sqlite3_reset(mat);
        sqlite3_bind_int64(price, 1, sqlite3_last_insert_rowid(raw.db));
        sqlite3_step(price);
        sqlite3_reset(price);
    }
    sqlite3_stmt* move
        = raw.prepare("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                      "Price, TaxTotal, Price1, Mode, WID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1)");
    sqlite3_stmt* sale
        = raw.prepare("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, "
                      "TaxTotal, PrzWithTax, Dis, Total, LTotal, Wid) "
                      "VALUES (?, ?, ?, ?, 1, ?, 0, 0, 0, ?, ?, 1)");
    sqlite3_stmt* buy = raw.prepare("INSERT INTO tblBayInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, "
                                    "TaxTotal, PrzWithTax, Dis, Total, LTotal, Wid) "
                                    "VALUES (?, ?, ?, ?, 1, ?, 0, 0, 0, ?, ?, 1)");
    const qint64 end = QDateTime::currentDateTime().toSecsSinceEpoch();
    const qint64 span = 365LL * 86400;
    quint32 seed = 20240505;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int n = 1; n <= invoices; ++n) {
        const std::string guid = guidText();
        const qint64 date = end - qint64(next(quint32(span)));
        const bool purchase = n % 20 == 0;
        const int type = purchase ? 20 : (n % 25 == 0 ? 23 : 22);
        const int mode = type == 22 ? -1 : 1;
        double total = 0;
        for (int l = 0; l < linesPer; ++l) {
            const qint64 mid = 1 + next(quint32(items));
            const double quant = 1 + next(5);
            const double p = purchase ? 100.0 + double(mid % 50) : 150.0 + double(next(70));
            total += quant * p;
            bindText(move, 1, guidText());
            bindText(move, 2, guid);
            sqlite3_bind_int(move, 3, type);
            sqlite3_bind_int64(move, 4, mid);
            sqlite3_bind_int(move, 5, l);
            sqlite3_bind_int64(move, 6, date);
            sqlite3_bind_double(move, 7, quant);
            sqlite3_bind_double(move, 8, p);
            sqlite3_bind_double(move, 9, 100.0 + double(mid % 50));
            sqlite3_bind_int(move, 10, mode);
            sqlite3_step(move);
            sqlite3_reset(move);
        }
        sqlite3_stmt* head = purchase ? buy : sale;
        bindText(head, 1, guid);
        sqlite3_bind_int(head, 2, type);
        sqlite3_bind_int(head, 3, n);
        sqlite3_bind_int64(head, 4, date);
        sqlite3_bind_double(head, 5, total);
        sqlite3_bind_double(head, 6, total);
        sqlite3_bind_double(head, 7, total);
        sqlite3_step(head);
        sqlite3_reset(head);
    }
    for (sqlite3_stmt* s : { mat, price, move, sale, buy })
        sqlite3_finalize(s);
    raw.exec("COMMIT");
    raw.exec("ANALYZE");
}

// Drops the kept catalogue and stock levels, as a committed write to those tables does; with
// `movesOnly`, as a sale does (the stock levels only).
void forgetCatalogue(AppDatabase& db, bool movesOnly = false)
{
    wait(db.run([movesOnly](DbContext& c) {
        c.execute(QStringLiteral("SELECT 1"), {},
            movesOnly ? QStringList { QStringLiteral("tblMatMoves") }
                      : QStringList { QStringLiteral("tblMats"), QStringLiteral("tblMatMoves") });
    }));
    // The notice reaches the caches through the event loop.
    QCoreApplication::processEvents();
}

// What the floor of a first load holds at its end, as the program holds its catalogue: handed
// out so that freeing it falls outside the timing, as the program's kept list does.
struct FloorList : tavlo::tools::FloorCatalogue {
    // What lookUp found last, copied as the program copies the items it answers.
    std::vector<Row> found;

    // The rows of `code`, each with its stock from `sums`; the first, or null.
    const Row* lookUp(const QString& code, const QHash<qint64, double>& sums)
    {
        found.clear();
        const QByteArray sought = code.toUtf8();
        const auto [from, to] = ofCode(std::string_view(sought.constData(), size_t(sought.size())));
        for (auto at = from; at != to; ++at) {
            found.push_back(rows[size_t(*at)]);
            found.back().stock = sums.value(found.back().mid, found.back().stock);
        }
        return found.empty() ? nullptr : &found.front();
    }
};

// The floor of a first catalogue load: the items read with every column (the texts' bytes as
// SQLite hands them over, each number read and dropped) and put in Arabic name order in memory,
// the stock levels grouped and applied, the same search keys (each item's names and code lowered,
// one byte a character as the program holds them) and a code and MID index.
std::unique_ptr<FloorList> floorFirstLoad(const Raw& raw)
{
    auto out = std::make_unique<FloorList>();
    {
        sqlite3_stmt* count = raw.prepare("SELECT COUNT(*) FROM tblMats WHERE IsDelete = 0");
        if (sqlite3_step(count) == SQLITE_ROW)
            out->rows.reserve(size_t(sqlite3_column_int64(count, 0)));
        sqlite3_finalize(count);
    }
    sqlite3_stmt* s = raw.prepare(tavlo::tools::kFloorItemScan);
    tavlo::tools::readFloorRows(s, *out, false);
    sqlite3_finalize(s);
    tavlo::tools::putInNameOrder(*out);
    sqlite3_stmt* l = raw.prepare(tavlo::tools::kFloorLevelScan);
    const std::vector<std::pair<qint64, double>> levels = tavlo::tools::readFloorLevels(l);
    sqlite3_finalize(l);
    tavlo::tools::indexFloorCatalogue(levels, *out);
    return out;
}

// The twenty items a sale of twenty lines touches, spread over the catalogue.
std::vector<qint64> saleItems(const ItemViews& list)
{
    std::vector<qint64> mids;
    for (size_t i = 0; i < 20 && !list.empty(); ++i)
        mids.push_back(list[i * list.size() / 20].mat.mid);
    return mids;
}

// A sale's twenty moves, committed; waited for without the event loop, so that its notice has not
// reached the caches yet.
void commitSale(AppDatabase& db, const std::vector<qint64>& mids)
{
    db.run([mids](DbContext& c) {
          c.transaction([&] {
              for (const qint64 mid : mids) {
                  c.execute(
                      QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, "
                                     "WID) VALUES (?, 'bench', 22, ?, 1, -1, 1)"),
                      { newGuid(), mid }, { QStringLiteral("tblMatMoves") });
              }
          });
      }).waitForFinished();
}

// The floor of a sale and of knowing its items' stock after it, on a connection of its own: the
// same moves written in one transaction, then each item's live moves summed through the index.
class FloorSale {
public:
    explicit FloorSale(const Raw& raw)
        : _raw(raw)
        , _insert(raw.prepare("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, WID) "
                              "VALUES (?, 'bench', 22, ?, 1, -1, 1)"))
        , _sum(raw.prepare("SELECT COALESCE(SUM(Quant * Mode), 0) FROM tblMatMoves WHERE MID = ? AND "
                           "IsDelete = 0 AND Mode <> 0"))
    {
    }
    ~FloorSale()
    {
        sqlite3_finalize(_insert);
        sqlite3_finalize(_sum);
    }
    FloorSale(const FloorSale&) = delete;
    FloorSale& operator=(const FloorSale&) = delete;

    void commit(const std::vector<qint64>& mids)
    {
        _raw.exec("BEGIN IMMEDIATE");
        for (const qint64 mid : mids) {
            bindText(_insert, 1, guidText());
            sqlite3_bind_int64(_insert, 2, mid);
            sqlite3_step(_insert);
            sqlite3_reset(_insert);
        }
        _raw.exec("COMMIT");
    }

    QHash<qint64, double> sums(const std::vector<qint64>& mids)
    {
        QHash<qint64, double> out;
        for (const qint64 mid : mids) {
            sqlite3_bind_int64(_sum, 1, mid);
            if (sqlite3_step(_sum) == SQLITE_ROW)
                out.insert(mid, sqlite3_column_double(_sum, 0));
            sqlite3_reset(_sum);
        }
        return out;
    }

    // The sums of `mids` set as their stock in `list`.
    void restock(FloorList& list, const std::vector<qint64>& mids)
    {
        const QHash<qint64, double> read = sums(mids);
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            if (const int at = list.ofMid(it.key()); at >= 0)
                list.rows[size_t(at)].stock = it.value();
        }
    }

private:
    const Raw& _raw;
    sqlite3_stmt* _insert;
    sqlite3_stmt* _sum;
};

// The floor's search: the entries of `keys` that hold `needle` (lowered as the program lowers it),
// in one pass over the text, each hit's entry found by walking the starts forward.
std::vector<int> floorPass(const ItemKeys& keys, const QString& needle)
{
    std::vector<int> out;
    if (needle.isEmpty() || keys.starts.empty())
        return out;
    const auto walk = [&](const auto& find, qsizetype length) {
        size_t entry = 0;
        qsizetype from = 0;
        for (qsizetype at = find(from); at >= 0; at = find(from)) {
            while (entry + 2 < keys.starts.size() && qsizetype(keys.starts[entry + 1]) <= at)
                ++entry;
            if (at + length <= qsizetype(keys.starts[entry + 1]) - 1) {
                out.push_back(int(entry));
                from = qsizetype(keys.starts[entry + 1]);
            } else {
                from = at + 1;
            }
        }
    };
    if (keys.isNarrow) {
        std::string sought;
        for (const QChar c : needle) {
            if (c.unicode() < 0x80)
                sought.push_back(char(c.unicode()));
            else if (c.unicode() >= 0x0600 && c.unicode() < 0x0680)
                sought.push_back(char(0x80 + (c.unicode() - 0x0600)));
            else
                return out;
        }
        const std::string_view text(keys.narrow.constData(), size_t(keys.narrow.size()));
        walk(
            [&](qsizetype from) {
                const size_t at = text.find(sought, size_t(from));
                return at == std::string_view::npos ? qsizetype(-1) : qsizetype(at);
            },
            qsizetype(sought.size()));
    } else {
        const QStringView text(keys.text);
        walk([&](qsizetype from) { return text.indexOf(needle, from); }, needle.size());
    }
    return out;
}

void removeWithCompanions(const QString& file);
void copyWithCompanions(const QString& from, const QString& to);

void catalogueRows(const QString& file, const char* label, int runs)
{
    // Each first load in a process of its own, the program's and the floor's in turns.
    std::vector<double> tavloMs;
    std::vector<double> floorMs;
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 1)
            floorMs.push_back(childMs({ QStringLiteral("first-load-floor"), file }));
        tavloMs.push_back(childMs({ QStringLiteral("first-load"), file }));
        if (r % 2 == 0)
            floorMs.push_back(childMs({ QStringLiteral("first-load-floor"), file }));
    }
    printRow(label, figuresOf(tavloMs), figuresOf(floorMs));

    // The floor's sales go to a copy of its own, so that the program's connection meets no write
    // of another; the floor's catalogue is the first load's, made once.
    const QString floorFile = file + QStringLiteral(".floor");
    copyWithCompanions(file, floorFile);
    Raw floorRaw(floorFile, false);
    const std::unique_ptr<FloorList> floorList = floorFirstLoad(floorRaw);
    FloorSale floorSale(floorRaw);

    AppDatabase db(file);
    applyCache(db);
    ItemList list = wait(db.catalogue().catalog());
    const std::vector<qint64> mids = saleItems(*list);
    // A code scanned right after the sale is one of the items it sold.
    const QString code = (*list)[list->size() / 2].mat.code;
    const qint64 scanned = (*list)[list->size() / 2].mat.mid;
    // Let go of, as a screen does when its stream brings the next answer.
    list.reset();
    // From the start of a sale's write to the catalogue answering with its stock: the program sums
    // the sold items at its commit, so the floor's span holds the raw write, the twenty sums and
    // their stock set in the floor's list.
    const auto floorAfterSale = [&] {
        floorSale.commit(mids);
        floorSale.restock(*floorList, mids);
    };
    const auto [afterSale, sumsFloor] = timeRounds(
        runs, {},
        [&] {
            commitSale(db, mids);
            QCoreApplication::processEvents();
            wait(db.catalogue().catalog());
        },
        {}, floorAfterSale);
    printRow("  current after a sale of 20 lines (from its write)", afterSale, sumsFloor);
    // The same with an older answer kept all along (a screen that keeps its own), each sale after
    // what the one before left to do in the background is done, as a shop's sales are seconds apart.
    {
        const ItemList kept = wait(db.catalogue().catalog());
        const auto settle = [] {
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            tavlo::backgroundPool().waitForDone();
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        };
        const auto [keptSale, keptFloor] = timeRounds(
            runs, settle,
            [&] {
                commitSale(db, mids);
                QCoreApplication::processEvents();
                wait(db.catalogue().catalog());
            },
            {}, floorAfterSale);
        printRow("  the same, an older answer kept meanwhile", keptSale, keptFloor);
    }
    // A code scanned right after a Save of twenty lines that sold it, while the catalogue takes
    // the new stock; the floor finds the code in its list and takes the sum its sale read.
    std::vector<qint64> withScanned = mids;
    withScanned.back() = scanned;
    qint64 number = 700000;
    QHash<qint64, double> soldSums;
    const FloorList::Row* floorFound = nullptr;
    ItemViews scannedFound;
    const auto [scan, scanFloor] = timeRounds(
        runs * 4,
        [&] {
            wait(db.catalogue().catalog());
            postSale(db, withScanned, number);
            QCoreApplication::processEvents();
            db.catalogue().catalog();
        },
        [&] {
            // The answer in hand: the event loop is spun only for an answer not ready at once, so
            // that the span holds none of what the sale before left queued.
            const QFuture<ItemViews> found = db.catalogue().itemsByCode(code);
            scannedFound = found.isFinished() ? found.result() : wait(found);
        },
        [&] {
            floorSale.commit(withScanned);
            soldSums = floorSale.sums(withScanned);
        },
        [&] { floorFound = floorList->lookUp(code, soldSums); });
    if (!floorFound || scannedFound.empty()) {
        std::fprintf(stderr, "a list lacks the scanned code\n");
        std::exit(1);
    }
    wait(db.catalogue().catalog());
    printRowMicros("  a code scanned right after a Save of 20 lines", scan, scanFloor);
    wait(db.close());
    removeWithCompanions(floorFile);
}

void searchRows(const QString& file, int runs)
{
    AppDatabase db(file);
    applyCache(db);
    const ItemList list = wait(db.catalogue().catalog());
    // What a cashier types, a key at a time.
    const QStringList typed = { QStringLiteral("i"), QStringLiteral("it"), QStringLiteral("ite"),
        QStringLiteral("item"), QStringLiteral("item "), QStringLiteral("item 9"), QStringLiteral("item 99"),
        QStringLiteral("ص"), QStringLiteral("صن"), QStringLiteral("صنف"), QStringLiteral("62"),
        QStringLiteral("6200") };

    // The floor: the same keys as one lower-case text (made, as the program makes its keys, before
    // any keystroke), one pass collecting the positions of the entries that hold the needle.
    ItemSearchKeys floorKeys;
    const auto buildKeys = [&] { floorKeys = ItemSearch::keysOf(*list); };
    std::vector<int> found;
    const auto floorScan = [&](const QString& needle) { found = floorPass(*floorKeys, needle); };

    // First keystroke: the first search after a fresh catalogue load, as a cashier meets it; both
    // sides have their keys from the load, outside the timing.
    const auto [firstTavlo, firstFloor] = timeRounds(
        runs,
        [&] {
            forgetCatalogue(db);
            wait(db.catalogue().catalog());
        },
        [&] { db.catalogue().filterItemRows(wait(db.catalogue().catalog()), typed.front(), 0); }, buildKeys,
        [&] { floorScan(ItemSearch::needleOf(typed.front())); });
    printRow("first keystroke after a catalogue load, 100,000 items", firstTavlo, firstFloor);

    buildKeys();
    db.catalogue().filterItems(list, typed.front(), 0);
    std::vector<double> tavloMs;
    std::vector<double> floorMs;
    // Each keystroke narrows the program's search from the one before; the floor takes its turn
    // before the program in odd rounds, after it in even ones.
    const auto floorTimed = [&](const QString& needle) {
        QElapsedTimer t;
        t.start();
        floorScan(ItemSearch::needleOf(needle));
        floorMs.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    for (int r = 0; r < runs; ++r) {
        for (const QString& needle : typed) {
            if (r % 2 == 1)
                floorTimed(needle);
            QElapsedTimer t;
            t.start();
            const ItemList answer = db.catalogue().filterItems(list, needle, 0);
            tavloMs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (r % 2 == 0)
                floorTimed(needle);
            if (answer->size() != found.size()) {
                std::fprintf(stderr, "search answers differ for %s\n", qPrintable(needle));
                std::exit(1);
            }
        }
    }
    const Figures copying = figuresOf(tavloMs);

    // The positions answer: what a list as you type needs, no item copied.
    tavloMs.clear();
    floorMs.clear();
    for (int r = 0; r < runs; ++r) {
        for (const QString& needle : typed) {
            if (r % 2 == 1)
                floorTimed(needle);
            QElapsedTimer t;
            t.start();
            const std::vector<int> rows = db.catalogue().filterItemRows(list, needle, 0);
            tavloMs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (r % 2 == 0)
                floorTimed(needle);
            if (rows != found) {
                std::fprintf(stderr, "search positions differ for %s\n", qPrintable(needle));
                std::exit(1);
            }
        }
    }
    // Every list that searches as the user types asks for positions.
    const Figures floor = figuresOf(floorMs);
    printRow("search as you type, 100,000 items, a keystroke", figuresOf(tavloMs), floor);
    printRow("  filterItems, copying what it finds (not per key)", copying, floor);
    wait(db.close());
}

// A million items: a keystroke whose needle matches nearly every item, a full pass over the keys;
// the floor is the same pass over the same keys. And the open that reconciles 100,000 openings
// written outside the program, beside the raw insert of the same store rows.
void growthRows(const QString& folder, int runs)
{
    const QString million = QDir(folder).filePath(QStringLiteral("perf_items_1m.sqlite"));
    if (!QFile::exists(million)) {
        std::fprintf(stderr, "making %s\n", qPrintable(million));
        makeItemsFile(million, 1000000);
    }
    {
        AppDatabase db(million);
        applyCache(db);
        const ItemList list = wait(db.catalogue().catalog());
        const ItemSearchKeys keys = ItemSearch::keysOf(*list);
        // None extends the one before: each is a pass over all keys.
        const QStringList needles
            = { QStringLiteral("i"), QStringLiteral("ص"), QStringLiteral("e"), QStringLiteral("ن") };
        int at = 0;
        int floorAt = 0;
        const auto [pass, passFloor] = timeRounds(
            runs * 2, {}, [&] { db.catalogue().filterItemRows(list, needles[at++ % needles.size()], 0); }, {},
            [&] { floorPass(*keys, ItemSearch::needleOf(needles[floorAt++ % needles.size()])); });
        printRow("full-pass keystroke, 1,000,000 items", pass, passFloor);
        wait(db.close());
    }
    const QString filled = QDir(folder).filePath(QStringLiteral("perf_openings.sqlite"));
    if (!QFile::exists(filled)) {
        std::fprintf(stderr, "making %s\n", qPrintable(filled));
        makeItemsFile(filled, 100000, 5.0);
    }
    const QString copy = QDir(folder).filePath(QStringLiteral("perf_openings_run.sqlite"));
    const auto [open, openFloor] = timeRounds(
        runs, [&] { copyWithCompanions(filled, copy); },
        [&] {
            AppDatabase db(copy);
            wait(db.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); }));
            wait(db.close());
        },
        [&] { copyWithCompanions(filled, copy); },
        [&] {
            Raw raw(copy, false);
            raw.exec("BEGIN");
            raw.exec("INSERT INTO tblMatBalance (MID, WID, FBalance) SELECT MID, 1, FBalance FROM tblMats "
                     "WHERE FBalance <> 0 AND IsDelete = 0");
            raw.exec("COMMIT");
        });
    removeWithCompanions(copy);
    printRow("open reconciling 100,000 openings made outside", open, openFloor);
}

// The data layer's open and first catalogue, each in a fresh process (the program's and the
// floor's in turns): from the open of the file until the catalogue is in hand, against opening it
// with SQLite and doing the first load's floor. The start a shop sees is the next row.
void openLoadRow(const QString& file, int runs)
{
    std::vector<double> tavloMs;
    std::vector<double> floorMs;
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 1)
            floorMs.push_back(childMs({ QStringLiteral("open-load-floor"), file }));
        tavloMs.push_back(childMs({ QStringLiteral("open-load"), file }));
        if (r % 2 == 0)
            floorMs.push_back(childMs({ QStringLiteral("open-load-floor"), file }));
    }
    printRow(
        "open and first catalogue, fresh process, 100,000 items", figuresOf(tavloMs), figuresOf(floorMs));
}

int countStatement(unsigned, void* counter, void*, void* sql)
{
    // Statements a trigger runs come as comments; only the caller's own count.
    const char* text = static_cast<const char*>(sql);
    if (!(text && text[0] == '-' && text[1] == '-'))
        static_cast<std::atomic<qint64>*>(counter)->fetch_add(1);
    return 0;
}

// The time a connection's statements take, from the first step of each to its end (the rows its
// caller reads in between included, a trigger's statements inside their caller's), on the steady
// clock: SQLite's own profile times are whole milliseconds. `started` is the worker's alone.
struct StatementClock {
    std::atomic<qint64> totalNs = 0;
    std::unordered_map<void*, qint64> started;
};

int timeStatement(unsigned type, void* clock, void* statement, void* x)
{
    auto* c = static_cast<StatementClock*>(clock);
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (type == SQLITE_TRACE_STMT) {
        const char* text = static_cast<const char*>(x);
        if (!(text && text[0] == '-' && text[1] == '-'))
            c->started.emplace(statement, now);
    } else if (type == SQLITE_TRACE_PROFILE) {
        if (const auto it = c->started.find(statement); it != c->started.end()) {
            c->totalNs += now - it->second;
            c->started.erase(it);
        }
    }
    return 0;
}

// The lines of one bench sale: twenty items of the year file's twenty thousand.
struct BenchLine {
    qint64 mid;
    double quant;
    double price;
};

std::vector<BenchLine> benchLines(quint32& seed)
{
    std::vector<BenchLine> lines;
    for (int l = 0; l < 20; ++l) {
        seed = seed * 1664525u + 1013904223u;
        const qint64 mid = 1 + qint64((seed >> 8) % 20000u);
        lines.push_back({ mid, 1.0 + double(l % 3), 150.0 + double(l) });
    }
    return lines;
}

// A database file with the files SQLite keeps beside it.
void removeWithCompanions(const QString& file)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(file + QLatin1String(suffix));
}

// A copy of a closed database file: commits still in its -wal file belong to it.
void copyWithCompanions(const QString& from, const QString& to)
{
    removeWithCompanions(to);
    QFile::copy(from, to);
    if (QFile::exists(from + QStringLiteral("-wal")))
        QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
}

// The raw floor of a post: the same head and twenty lines inserted in one transaction on `file`
// under the given journal mode and sync level, through its own connection.
class RawPoster {
public:
    RawPoster(const QString& file, const QString& journal, int synchronous)
        : _raw(file, false)
    {
        _raw.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(journal).toUtf8().constData());
        _raw.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous).toUtf8().constData());
        _head = _raw.prepare(
            "INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, TaxTotal, "
            "PrzWithTax, Dis, Total, LTotal, Wid) VALUES (?, 22, ?, ?, 1, ?, 0, 0, 0, ?, ?, 1)");
        _move
            = _raw.prepare("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, Price, "
                           "Price1, Mode, WID) VALUES (?, ?, 22, ?, ?, ?, ?, ?, 100, -1, 1)");
    }
    ~RawPoster()
    {
        sqlite3_finalize(_head);
        sqlite3_finalize(_move);
    }
    RawPoster(const RawPoster&) = delete;
    RawPoster& operator=(const RawPoster&) = delete;

    void post() { post(benchLines(_seed)); }

    void post(const std::vector<BenchLine>& lines)
    {
        const std::string guid = guidText();
        const qint64 date = QDateTime::currentDateTime().toSecsSinceEpoch();
        double total = 0;
        _raw.exec("BEGIN");
        int ord = 0;
        for (const BenchLine& b : lines) {
            total += b.quant * b.price;
            bindText(_move, 1, guidText());
            bindText(_move, 2, guid);
            sqlite3_bind_int64(_move, 3, b.mid);
            sqlite3_bind_int(_move, 4, ord++);
            sqlite3_bind_int64(_move, 5, date);
            sqlite3_bind_double(_move, 6, b.quant);
            sqlite3_bind_double(_move, 7, b.price);
            sqlite3_step(_move);
            sqlite3_reset(_move);
        }
        bindText(_head, 1, guid);
        sqlite3_bind_int64(_head, 2, ++_number);
        sqlite3_bind_int64(_head, 3, date);
        sqlite3_bind_double(_head, 4, total);
        sqlite3_bind_double(_head, 5, total);
        sqlite3_bind_double(_head, 6, total);
        sqlite3_step(_head);
        sqlite3_reset(_head);
        _raw.exec("COMMIT");
    }

private:
    Raw _raw;
    sqlite3_stmt* _head = nullptr;
    sqlite3_stmt* _move = nullptr;
    quint32 _seed = 4242;
    qint64 _number = 900000;
};

// `runs` rounds of the program's work and its floor, taking turns at going first.
std::pair<Figures, Figures> interleaved(
    int runs, const std::function<void()>& tavlo, const std::function<void()>& floor)
{
    std::vector<double> a;
    std::vector<double> b;
    const auto timed = [](const std::function<void()>& work, std::vector<double>& into) {
        QElapsedTimer t;
        t.start();
        work();
        into.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    tavlo::tools::takeTurns(
        runs, [&] { timed(tavlo, a); }, [&] { timed(floor, b); });
    return { figuresOf(a), figuresOf(b) };
}

Figures rawPostFigures(const QString& file, const QString& journal, int synchronous, int runs)
{
    RawPoster raw(file, journal, synchronous);
    raw.post();
    return timeRuns(runs, {}, [&] { raw.post(); });
}

// The raw post under each journal mode and sync level a shop's file could use, on copies of the
// year file: what the choice costs. NORMAL in WAL mode is listed for scale only: a power cut may
// take back the last commits, so a sale acknowledged could be lost.
void journalRows(const QString& year, const QString& folder, int runs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("perf_journal.sqlite"));
    const std::pair<const char*, int> settings[]
        = { { "DELETE", 2 }, { "TRUNCATE", 2 }, { "PERSIST", 2 }, { "WAL", 2 }, { "WAL", 1 } };
    for (const auto& [journal, sync] : settings) {
        copyWithCompanions(year, file);
        const Figures floor = rawPostFigures(file, QLatin1String(journal), sync, runs);
        printRow(qPrintable(
                     QStringLiteral("  raw post, %1, synchronous %2").arg(QLatin1String(journal)).arg(sync)),
            floor, floor);
    }
    removeWithCompanions(file);
}

// A sale of twenty lines posted on a copy of the year file; the floor inserts the same head and
// lines raw in one transaction, on a second copy.
// Copies of the year file for a post and its floor. Both carry what the program's open adds to
// the file (indexes), so that the floor writes the same schema.
void postCopies(const QString& year, const QStringList& files)
{
    {
        AppDatabase db(year);
        wait(db.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); }));
        wait(db.close());
    }
    for (const QString& f : files)
        copyWithCompanions(year, f);
}

// A full FIFO run: every item's tail kept, as in a shop where each item has been sold since the
// program took the file over.
void keepEveryTail(AppDatabase& db)
{
    wait(db.posting().fifoRecost());
}

// ---- The start to home, in fresh processes

// A support folder as the program finds it on a shop's computer: the standard folders under
// `folder`, the database copied in, the settings of a shop that has been set up.
QProcessEnvironment startEnvironment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    for (const char* var : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        env.insert(QString::fromLatin1(var), QDir(folder).filePath(QString::fromLatin1(var).toLower()));
    return env;
}

void makeStartFolder(const QString& file, const QString& folder)
{
    const QString support = QDir(folder).filePath(QStringLiteral("xdg_data_home/QUV/Tavlo"));
    QDir().mkpath(support);
    copyWithCompanions(file, QDir(support).filePath(QStringLiteral("tavlo.sqlite")));
    QJsonObject stored;
    stored.insert(tavlo::SafePrefsStore::keyPrefix() + tavlo::Settings::localeKey(), QStringLiteral("ar"));
    stored.insert(
        tavlo::SafePrefsStore::keyPrefix() + tavlo::Settings::shopNameKey(), QStringLiteral("بقالة الحي"));
    stored.insert(
        tavlo::SafePrefsStore::keyPrefix() + tavlo::Settings::installIdKey(), QStringLiteral("perf-bench"));
    QFile settings(QDir(support).filePath(tavlo::SafePrefsStore::defaultFileName()));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(QJsonDocument(stored).toJson()) <= 0) {
        std::fprintf(stderr, "perf_bench: cannot write %s\n", qPrintable(settings.fileName()));
        std::exit(1);
    }
}

// Prints "home" once a widget named `name` has been painted on screen (its window's paint is over
// and flushed by then), then ends the process. The first paint is the one a shop keeper sees: a
// paint forced after it would time a second one.
class PaintedReport : public QObject {
public:
    explicit PaintedReport(const QString& name)
        : QObject(qApp)
        , _name(name)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !_seen && watched->objectName() == _name) {
            _seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("home\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QString _name;
    bool _seen = false;
};

void reportWhenPainted(const QString& name)
{
    new PaintedReport(name);
}

// The child of the start row: the program as its runner starts it, on the folder's files: the
// single-instance claim first, then the application object, the runner's main window (at the
// floor's size) and the module.
int startChild()
{
    tavlo::runner::SingleInstance instance;
    if (!instance.isFirst()) {
        std::fprintf(stderr, "perf_bench: another start child holds the claim\n");
        return 1;
    }
    int argc = 1;
    char name[] = "tavlo";
    char* argv[] = { name, nullptr };
    const QStringList arguments = tavlo::runner::programArguments(argc, argv);
    std::unique_ptr<QApplication> application(tavlo::createApplication(argc, argv));
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("Tavlo"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setQuitOnLastWindowClosed(false);
    auto window = std::make_unique<tavlo::runner::MainWindow>();
    window->resize(1280, 800);
    tavlo::AppHost host;
    host.window = window.get();
    host.arguments = arguments;
    if (tavlo::appMain(host) != 0)
        return 1;
    tavlo::runner::MainWindow* shown = window.get();
    instance.serve(shown, [shown] { shown->bringForward(); });
    window->show();
    reportWhenPainted(QStringLiteral("dashboardPage"));
    const int code = application->exec();
    window.reset();
    return code;
}

// The child of the start row's floor: Qt started, one window of the same size painted, the file
// opened with SQLite and one row read.
int startFloorChild()
{
    int argc = 1;
    char name[] = "floor";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);
    const QString file = QDir(QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_DATA_HOME")))
                             .filePath(QStringLiteral("QUV/Tavlo/tavlo.sqlite"));
    Raw raw(file);
    raw.scan("SELECT * FROM tblCList");
    QMainWindow window;
    window.resize(1280, 800);
    auto* label = new QLabel(QStringLiteral("بقالة الحي"), &window);
    label->setObjectName(QStringLiteral("floorHome"));
    window.setCentralWidget(label);
    window.show();
    reportWhenPainted(QStringLiteral("floorHome"));
    return application.exec();
}

// Runs this program as a start child and gives the time from the start of the process until its
// home has painted.
double timedStart(const QString& folder, const char* mode)
{
    QProcess child;
    child.setProcessEnvironment(startEnvironment(folder));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(mode) });
    QByteArray out;
    while (!out.contains("home\n") && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    child.waitForFinished(-1);
    out += child.readAllStandardOutput();
    if (!out.contains("home\n")) {
        std::fprintf(stderr, "perf_bench: the %s child did not reach home\n", mode);
        std::exit(1);
    }
    return ms;
}

// The real start to home on the file of 100,000 items: the program in a fresh process, from its
// start until home has painted; the floor and the program take turns at going first.
void homeStartRow(const QString& file, int runs)
{
    QTemporaryDir folder;
    makeStartFolder(file, folder.path());
    timedStart(folder.path(), "--start-child"); // the first open settles the copy (its indexes)
    std::vector<double> tavlo;
    std::vector<double> floor;
    tavlo::tools::takeTurns(
        runs, [&] { tavlo.push_back(timedStart(folder.path(), "--start-child")); },
        [&] { floor.push_back(timedStart(folder.path(), "--start-floor")); });
    printRow("cold start to home, fresh process, 100,000 items", figuresOf(tavlo), figuresOf(floor));
}

// The journal mode and sync level of the program's connection.
std::pair<QString, int> journalOf(AppDatabase& db)
{
    return wait(db.run([](DbContext& c) {
        return std::make_pair(c.scalar(QStringLiteral("PRAGMA journal_mode")).toText(),
            int(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt()));
    }));
}

// A sale of the given lines through saveInvoice, numbered after `number`.
void postSaleOf(AppDatabase& db, const std::vector<BenchLine>& picked, qint64& number)
{
    InvoiceHead head(newGuid(), QDateTime::currentDateTime(), ++number, tavlo::DocCode::Sale);
    std::vector<MatMovesCompanion> lines;
    for (const BenchLine& b : picked) {
        MatMovesCompanion m;
        m.mid = b.mid;
        m.quant = b.quant;
        m.price = b.price;
        lines.push_back(m);
        head.matTotal += b.quant * b.price;
    }
    head.total = head.matTotal;
    wait(db.posting().saveInvoice(std::move(head), std::move(lines)));
}

// A bench sale of twenty lines posted through saveInvoice, numbered after `number`.
void postBenchSale(AppDatabase& db, quint32& seed, qint64& number)
{
    postSaleOf(db, benchLines(seed), number);
}

// A sale of twenty lines posted through the data core on a copy of the year file, beside the raw
// post of the same sale on a second copy of the same file, round by round (they take turns at
// going first). First the items' first sales since the program took the file over (no kept FIFO
// tail); then, both copies carrying every item's kept tail, the steady state of a shop.
void saveInvoiceRow(const QString& year, const QString& folder, int runs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("perf_post.sqlite"));
    const QString rawFile = QDir(folder).filePath(QStringLiteral("perf_post_raw.sqlite"));
    postCopies(year, { file, rawFile });
    std::atomic<qint64> statements { 0 };
    quint32 seed = 4242;
    qint64 number = 500000;
    const auto poster
        = [&](AppDatabase& db) { return [&db, &seed, &number] { postBenchSale(db, seed, number); }; };
    QString journal;
    int synchronous = 0;
    std::pair<Figures, Figures> first;
    {
        AppDatabase db(file);
        applyCache(db);
        const auto post = poster(db);
        post();
        std::tie(journal, synchronous) = journalOf(db);
        RawPoster raw(rawFile, journal, synchronous);
        raw.post();
        first = interleaved(runs, post, [&] { raw.post(); });
        keepEveryTail(db);
        wait(db.close());
    }
    // The floor's copy as the program's now stands: its rows and its kept tails.
    copyWithCompanions(file, rawFile);
    std::pair<Figures, Figures> steady;
    {
        AppDatabase db(file);
        applyCache(db);
        const auto post = poster(db);
        post();
        RawPoster raw(rawFile, journal, synchronous);
        raw.post();
        wait(db.run([&statements](DbContext& c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, countStatement, &statements);
        }));
        statements = 0;
        steady = interleaved(runs, post, [&] { raw.post(); });
        wait(db.run([](DbContext& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
        wait(db.close());
    }
    const double perPost = double(statements.load()) / runs;
    printRow(qPrintable(QStringLiteral("saveInvoice, 20 lines, on the year file (%1, sync %2)")
                            .arg(journal)
                            .arg(synchronous)),
        steady.first, steady.second);
    printRow("  the same, items without a kept FIFO tail", first.first, first.second);
    // The floor: BEGIN, the head, twenty lines, COMMIT.
    constexpr double floorStatements = 23;
    std::printf("| %-52s | %9.1f | %9s | %9.0f | %6.1fx |\n", "  statements per saveInvoice", perPost, "",
        floorStatements, perPost / floorStatements);
    std::fflush(stdout);
    removeWithCompanions(file);
    removeWithCompanions(rawFile);
}

// Every item in stock, as at a counter that sells what it has: one purchase of every item in the
// main store, dated before the year's first move, so that no sale of the bench asks the stock
// question (a question waits for a person, which no timing measures).
void stockEveryItem(AppDatabase& db)
{
    const qint64 store = wait(db.stock().mainStoreId());
    wait(db.run([store](DbContext& c) {
        c.transaction([&] {
            const qint64 date
                = c.scalar(QStringLiteral("SELECT MIN(Vdate) FROM tblMatMoves")).toInt() - 86400;
            const QString guid = newGuid();
            c.execute(
                QStringLiteral("INSERT INTO tblBayInvoice (Guid, IType, INum, IDate, HowBill, MatTotal, "
                               "TaxTotal, PrzWithTax, Dis, Total, LTotal, Wid) "
                               "VALUES (?, 20, 999999, ?, 1, 0, 0, 0, 0, 0, 0, ?)"),
                { guid, date, store }, { QStringLiteral("tblBayInvoice") });
            c.execute(
                QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                               "Price, TaxTotal, Price1, Mode, WID) "
                               "SELECT lower(hex(randomblob(16))), ?1, 20, MID, MID, ?2, 1000000, 100, 0, "
                               "100, 1, ?3 FROM tblMats WHERE IsDelete = 0"),
                { guid, date, store }, { QStringLiteral("tblMatMoves") });
        });
    }));
}

// Answers every dialog of the bench's editor at once with its default (the items are in stock, so
// none is expected).
class AcceptingHost : public tavlo::UiHost {
public:
    void showDialog(QDialog* dialog) override
    {
        ++shown;
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    }
    void snack(const QString&) override { }
    int shown = 0;
};

// The counter's Save: the invoice editor over a new cash sale of twenty lines, saved and printed
// as the counter does (the receipt becomes PDF bytes instead of a print job), beside the raw post
// of the same sale on a copy of the same file, round by round (they take turns at going first).
// Both copies carry every item's kept FIFO tail.
void counterRows(const QString& year, const QString& folder, int runs)
{
    using namespace tavlo;
    const QString file = QDir(folder).filePath(QStringLiteral("perf_counter.sqlite"));
    const QString rawFile = QDir(folder).filePath(QStringLiteral("perf_counter_raw.sqlite"));
    postCopies(year, { file });
    {
        AppDatabase db(file);
        stockEveryItem(db);
        keepEveryTail(db);
        wait(db.close());
    }
    copyWithCompanions(file, rawFile);
    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    SafePrefsStore::Options options;
    options.directory = [path = support.path()] { return path; };
    SafePrefsStore store(std::move(options));
    const std::shared_ptr<Settings> settings = wait(Settings::load(&store));
    settings->setDrawerMode(QStringLiteral("none"));
    AppDatabase db(file);
    applyCache(db);
    const auto [journal, synchronous] = journalOf(db);
    RawPoster raw(rawFile, journal, synchronous);
    raw.post();
    AcceptingHost host;
    QWidget root;
    auto* scope = new AppScope(&db, settings.get(), &root);
    scope->setHost(&host);
    scope->setNavigator(&root);
    root.show();
    const PdfService pdf(*settings);

    // What of the Save is the program's SQL on the worker, the rest being the UI thread, the
    // hand-overs between the two and the worker's own code.
    StatementClock statementClock;
    wait(db.run([&statementClock](DbContext& c) {
        sqlite3_trace_v2(
            c.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, timeStatement, &statementClock);
    }));
    quint32 seed = 4242;
    std::vector<double> saved;
    std::vector<double> printed;
    std::vector<double> statements;
    std::vector<double> rest;
    std::vector<double> floor;
    const auto rawPost = [&] {
        QElapsedTimer t;
        t.start();
        raw.post();
        floor.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    for (int run = 0; run <= runs; ++run) {
        std::vector<db::ItemView> items;
        for (const BenchLine& b : benchLines(seed))
            items.push_back(*wait(db.catalogue().itemById(b.mid)));
        InvoiceState state(22);
        state.settings = settings.get();
        auto* screen = new QWidget(&root);
        screen->show();
        // The screen's one save guard, as the invoice page holds it.
        SaveGuard saves;
        auto* editor
            = new InvoiceEditor(state, screen, [&saves](std::function<void()> onEnd, bool printAfter) {
                  return SaveRun::begin(saves, printAfter, std::move(onEnd));
              });
        editor->didChangeDependencies();
        while (state.loading)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (size_t i = 0; i < items.size(); ++i) {
            const db::ItemView& item = items[i];
            state.lines.emplace_back(
                item, 1, 1, item.mat.uid, QStringLiteral("قطعة"), 1.0 + double(i % 3), 150.0 + double(i), 0);
        }
        const bool timedRun = run > 0; // the first run warms the caches
        if (timedRun && run % 2 == 0)
            rawPost();
        QElapsedTimer clock;
        qint64 savedAt = 0;
        qint64 printedAt = 0;
        qint64 statementsAt = 0;
        editor->output.roll = [&](const Settings&, const ReceiptDoc& doc, int, bool rtl) {
            savedAt = clock.nsecsElapsed();
            statementsAt = statementClock.totalNs.load();
            return pdf.buildRoll(doc, rtl).then([&](const QByteArray&) { printedAt = clock.nsecsElapsed(); });
        };
        statementClock.totalNs = 0;
        clock.start();
        wait(editor->save(true));
        if (timedRun) {
            saved.push_back(double(savedAt) / 1e6);
            statements.push_back(double(statementsAt) / 1e6);
            rest.push_back(double(savedAt - statementsAt) / 1e6);
            printed.push_back(double(printedAt) / 1e6);
            if (run % 2 == 1)
                rawPost();
        }
        delete screen;
    }
    root.hide();
    delete scope;
    wait(db.run([](DbContext& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
    wait(db.close());
    printRow("editor Save, 20 lines, on the year (to posted)", figuresOf(saved), figuresOf(floor));
    printRow("  of which its statements on the worker", figuresOf(statements), figuresOf(floor));
    printRow("  the rest: UI thread, hand-overs, worker code", figuresOf(rest), figuresOf(floor));
    printRow("editor Save to the receipt PDF ready", figuresOf(printed), figuresOf(floor));
    if (host.shown > 0)
        std::printf("(the Saves asked %d questions: their answers are in the times)\n", host.shown);
    std::fflush(stdout);
    removeWithCompanions(file);
    removeWithCompanions(rawFile);
}

// The worker's processor time so far, in ms, read in a job of its own (outside any timed span).
double workerMs(AppDatabase& db)
{
    return wait(db.run([](DbContext&) { return tavlo::tools::threadMs(); }));
}

// A copy of `source` as a shop's file stands after some days: every item in stock and every
// item's FIFO tail kept; with `moverMoves`, also that many past sales of each of `movers`, a
// unit each, spread over the year before the bench's sales.
void steadyCopy(
    const QString& source, const QString& file, const std::vector<qint64>& movers = {}, int moverMoves = 0)
{
    postCopies(source, { file });
    AppDatabase db(file);
    stockEveryItem(db);
    if (moverMoves > 0) {
        const qint64 store = wait(db.stock().mainStoreId());
        wait(db.run([=](DbContext& c) {
            c.transaction([&] {
                const qint64 end = QDateTime::currentDateTime().toSecsSinceEpoch() - 60;
                for (const qint64 mover : movers) {
                    c.execute(
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < ?1) INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, "
                                       "MID, Ord, Vdate, Quant, Price, TaxTotal, Price1, Mode, WID) "
                                       "SELECT lower(hex(randomblob(16))), lower(hex(randomblob(16))), "
                                       "22, ?2, 0, ?3 - (?1 - i) * 1500, 1, 150, 0, 100, -1, ?4 FROM n"),
                        { moverMoves, mover, end, store }, { QStringLiteral("tblMatMoves") });
                }
            });
        }));
    }
    keepEveryTail(db);
    wait(db.close());
}

qint64 moveCount(const QString& file)
{
    Raw raw(file);
    sqlite3_stmt* s = raw.prepare("SELECT COUNT(*) FROM tblMatMoves");
    const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
}

// saveInvoice of twenty lines on files of 20,000 items whose moves grow tenfold from one to the
// next, each beside the raw post on a copy of the same file, round by round (they take turns at
// going first): the wall time, and the processor time of the program's worker beside the raw
// post's own. First on the file as a shop's stands (every item's FIFO tail kept), then on the same
// file with every kept tail gone, as a file that came by import or from an older version is (the
// floor's copy alike). There the worker builds the missing tails in its idle time from the open:
// first the sales of items it has not reached yet (the highest ids, which it reaches last), what a
// cashier pays who sells in the first seconds, while it builds; then, once it has built them all,
// the same sales as on the first file.
void postGrowthRound(const QString& file, const QString& rawFile, int runs, bool withoutTails)
{
    const qint64 moves = moveCount(file);
    AppDatabase db(file);
    applyCache(db);
    quint32 seed = 4242;
    qint64 number = 500000;
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    // The session's first sale, once, beside the raw connection's first post.
    QElapsedTimer first;
    first.start();
    postBenchSale(db, seed, number);
    const double firstSale = double(first.nsecsElapsed()) / 1e6;
    const auto [journal, synchronous] = journalOf(db);
    RawPoster raw(rawFile, journal, synchronous);
    first.start();
    raw.post();
    const double firstPost = double(first.nsecsElapsed()) / 1e6;
    struct Times {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> floorWall;
        std::vector<double> floorCpu;
    };
    const auto rounds = [&](const std::function<void()>& sale, const std::function<void()>& ahead = {}) {
        Times times;
        const auto program = [&] {
            if (ahead)
                ahead();
            const double before = workerMs(db);
            QElapsedTimer t;
            t.start();
            sale();
            times.wall.push_back(double(t.nsecsElapsed()) / 1e6);
            times.cpu.push_back(workerMs(db) - before);
        };
        const auto floor = [&] {
            const double before = tavlo::tools::threadMs();
            QElapsedTimer t;
            t.start();
            raw.post();
            times.floorWall.push_back(double(t.nsecsElapsed()) / 1e6);
            times.floorCpu.push_back(tavlo::tools::threadMs() - before);
        };
        tavlo::tools::takeTurns(runs, program, floor);
        return times;
    };
    Times early;
    int earlyWithTail = 0;
    double buildMs = 0;
    if (withoutTails) {
        qint64 top = wait(db.run(
            [](DbContext& c) { return c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(0); }));
        std::vector<BenchLine> picked;
        early = rounds([&] { postSaleOf(db, picked, number); },
            [&] {
                picked.clear();
                for (int l = 0; l < 20; ++l)
                    picked.push_back({ top--, 1.0 + double(l % 3), 150.0 + double(l) });
                // Those the build reached before their sale (the sale keeps the others' tails).
                earlyWithTail += int(wait(db.run([top](DbContext& c) {
                    return c
                        .scalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM TavloFifoTail WHERE MID > ?1 AND MID <= ?1 + 20"),
                            { top })
                        .toInt(0);
                })));
            });
        wait(db.worker()->idleStepsDone());
        buildMs = double(sinceOpen.nsecsElapsed()) / 1e6;
    }
    const Times steady = rounds([&] { postBenchSale(db, seed, number); });
    wait(db.close());
    const QString over = QStringLiteral("saveInvoice, 20 lines, over %1 moves").arg(moves);
    if (withoutTails) {
        printRow(
            qPrintable(over + QStringLiteral(", no tails, their first sale while the worker builds them")),
            figuresOf(early.wall), figuresOf(early.floorWall));
        printRow("  its worker's processor time (the build's turns in it), the raw post's",
            figuresOf(early.cpu), figuresOf(early.floorCpu));
        std::printf("  (%d of their %d items had a tail built by then; every tail built %.0f ms after the "
                    "open)\n",
            earlyWithTail, 20 * runs, buildMs);
    }
    printRow(qPrintable(over
                 + (withoutTails ? QStringLiteral(", no tails, once the worker has built them") : QString())),
        figuresOf(steady.wall), figuresOf(steady.floorWall));
    printRow(
        "  its worker's processor time, the raw post's", figuresOf(steady.cpu), figuresOf(steady.floorCpu));
    printRow("  the session's first sale, beside the raw's first", figuresOf({ firstSale }),
        figuresOf({ firstPost }));
}

void forgetFifoTails(const QString& file)
{
    Raw raw(file, false);
    raw.exec("DELETE FROM TavloFifoTail");
}

void postGrowthRows(const QString& year, const QString& folder, int runs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("perf_growth.sqlite"));
    const QString rawFile = QDir(folder).filePath(QStringLiteral("perf_growth_raw.sqlite"));
    const QString steady = QDir(folder).filePath(QStringLiteral("perf_growth_steady.sqlite"));
    for (const int invoices : { 1000, 10000, 100000 }) {
        QString source = year;
        if (invoices != 100000) {
            source = QDir(folder).filePath(QStringLiteral("perf_year_%1.sqlite").arg(invoices));
            if (!QFile::exists(source)) {
                std::fprintf(stderr, "making %s\n", qPrintable(source));
                makeYearFile(source, 20000, invoices, 10);
            }
        }
        steadyCopy(source, steady);
        copyWithCompanions(steady, file);
        copyWithCompanions(steady, rawFile);
        postGrowthRound(file, rawFile, runs, false);
        copyWithCompanions(steady, file);
        copyWithCompanions(steady, rawFile);
        forgetFifoTails(file);
        forgetFifoTails(rawFile);
        postGrowthRound(file, rawFile, runs, true);
    }
    removeWithCompanions(file);
    removeWithCompanions(rawFile);
    removeWithCompanions(steady);
}

// A sale of `picked` numbered after `number`: through the editor's checked save (the stock check,
// the post and the sums its notice carries), saying yes to any question, or through saveInvoice.
void moverSale(AppDatabase& db, const std::vector<BenchLine>& picked, bool checked, qint64& number)
{
    InvoiceHead head(newGuid(), QDateTime::currentDateTime(), ++number, tavlo::DocCode::Sale);
    std::vector<MatMovesCompanion> rows;
    SaveCheckAsk ask;
    for (const BenchLine& b : picked) {
        MatMovesCompanion m;
        m.mid = b.mid;
        m.quant = b.quant;
        m.price = b.price;
        rows.push_back(m);
        head.matTotal += b.quant * b.price;
        if (std::find(ask.stockItems.begin(), ask.stockItems.end(), b.mid) == ask.stockItems.end())
            ask.stockItems.push_back(b.mid);
    }
    head.total = head.matTotal;
    if (checked) {
        wait(db.posting().saveCheckedInvoice(
            std::move(ask), [](const SaveCheckFacts&) { return true; }, std::move(head), std::move(rows),
            true, std::nullopt));
    } else {
        head.iNum = 800000 + number;
        wait(db.posting().saveInvoice(std::move(head), std::move(rows)));
    }
}

// The first sales after a start on a shop with twenty fast movers, each sold 20,000 times before:
// the checked Save of twenty lines, one of each mover, until it is done, and the same Save again
// right after it; beside the raw post of the same lines on a copy. Cold, the Save is asked a second
// after the open with nothing loaded (a sale made before the catalogue's pass, or by a road that
// needs none); then again with the catalogue loaded first, as at a counter. Every round opens the
// file again, the program's sales and the floor taking turns at going first.
void firstSaleRows(const QString& year, const QString& folder, int runs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("perf_first.sqlite"));
    const QString rawFile = QDir(folder).filePath(QStringLiteral("perf_first_raw.sqlite"));
    std::vector<qint64> movers;
    std::vector<BenchLine> lines;
    for (int l = 0; l < 20; ++l) {
        movers.push_back(10001 + l);
        lines.push_back({ movers.back(), 1.0 + double(l % 3), 150.0 + double(l) });
    }
    steadyCopy(year, file, movers, 20000);
    copyWithCompanions(file, rawFile);
    QString journal;
    int synchronous = 0;
    {
        AppDatabase db(file);
        std::tie(journal, synchronous) = journalOf(db);
        wait(db.close());
    }
    RawPoster raw(rawFile, journal, synchronous);
    raw.post(lines);
    qint64 number = 0;
    for (const bool cold : { true, false }) {
        std::vector<double> first;
        std::vector<double> second;
        std::vector<double> floor;
        const auto program = [&] {
            AppDatabase db(file);
            applyCache(db);
            if (cold) {
                // The open done, then a second as a cashier takes to ring up the first sale.
                wait(db.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); }));
                QElapsedTimer idle;
                idle.start();
                while (idle.elapsed() < 1000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            } else {
                wait(db.catalogue().catalog());
            }
            QElapsedTimer t;
            t.start();
            moverSale(db, lines, true, number);
            first.push_back(double(t.nsecsElapsed()) / 1e6);
            t.start();
            moverSale(db, lines, true, number);
            second.push_back(double(t.nsecsElapsed()) / 1e6);
            wait(db.close());
        };
        const auto rawPost = [&] {
            QElapsedTimer t;
            t.start();
            raw.post(lines);
            floor.push_back(double(t.nsecsElapsed()) / 1e6);
        };
        // The file as this program left it before it kept the movers' sums in the file: its first
        // start reads their moves once.
        std::vector<double> before;
        if (cold) {
            {
                Raw forget(file, false);
                forget.exec("DELETE FROM TavloMoveSum");
            }
            program();
            before = first;
            first.clear();
            second.clear();
        }
        tavlo::tools::takeTurns(runs, program, rawPost);
        if (cold) {
            printRow(
                "first checked Save 1 s after the open, none loaded", figuresOf(first), figuresOf(floor));
            printRow("  the second checked Save after it", figuresOf(second), figuresOf(floor));
            printRow("  the first on a file with no sums kept yet", figuresOf(before), figuresOf(floor));
        } else {
            printRow(
                "first checked Save after a start, catalogue loaded", figuresOf(first), figuresOf(floor));
            printRow("  the second checked Save after it", figuresOf(second), figuresOf(floor));
        }
    }
    removeWithCompanions(file);
    removeWithCompanions(rawFile);
}

// A sale of twenty lines of which one is an item sold 20,000 times before, beside the same sale
// with an ordinary item in its place, on the year file: through the editor's checked save (the
// stock check, the post and the sums its notice carries) and through saveInvoice. Both sales
// take turns at going first; nothing is asked (every item is in stock).
void moverRows(const QString& year, const QString& folder, int runs)
{
    const QString file = QDir(folder).filePath(QStringLiteral("perf_mover.sqlite"));
    constexpr qint64 mover = 10001;
    constexpr int moverMoves = 20000;
    steadyCopy(year, file, { mover }, moverMoves);
    AppDatabase db(file);
    applyCache(db);
    // A screen keeps the catalogue, so each notice is taken up as at a counter.
    wait(db.catalogue().catalog());
    quint32 seed = 99;
    qint64 number = 0;
    const auto lines = [&](bool withMover) {
        std::vector<BenchLine> picked;
        for (const BenchLine& b : benchLines(seed)) {
            if (b.mid != mover)
                picked.push_back(b);
        }
        picked.resize(20, picked.front());
        if (withMover)
            picked.back().mid = mover;
        return picked;
    };
    const auto sale
        = [&](const std::vector<BenchLine>& picked, bool checked) { moverSale(db, picked, checked, number); };
    // Last, the file as one no full re-cost has passed over: no item has a kept tail, so each sale
    // re-costs its ordinary items; the mover's own sale builds its tail.
    const char* const passes[] = { "checked Save, 20 lines, one sold 20,000 times before",
        "saveInvoice, 20 lines, one sold 20,000 times before",
        "saveInvoice, no tails kept, one sold 20,000 times before" };
    for (int pass = 0; pass < 3; ++pass) {
        const bool checked = pass == 0;
        if (pass == 2) {
            wait(db.run([](DbContext& c) {
                c.execute(
                    QStringLiteral("DELETE FROM TavloFifoTail"), {}, { QStringLiteral("TavloFifoTail") });
            }));
        }
        sale(lines(true), checked);
        sale(lines(false), checked);
        std::vector<double> with;
        std::vector<double> without;
        for (int run = 0; run < runs; ++run) {
            const std::vector<BenchLine> plain = lines(false);
            std::vector<BenchLine> withIt = plain;
            withIt.back().mid = mover;
            for (int turn = 0; turn < 2; ++turn) {
                const bool moverSale = (turn + run) % 2 == 0;
                QElapsedTimer t;
                t.start();
                sale(moverSale ? withIt : plain, checked);
                (moverSale ? with : without).push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        printRow(passes[pass], figuresOf(with), figuresOf(without));
    }
    wait(db.close());
    removeWithCompanions(file);
}

void comparisonRow(const QString& file, int runs)
{
    AppDatabase db(file);
    applyCache(db);
    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addYears(-1);
    wait(db.reports().comparison(from, to, QStringLiteral("m")));
    Raw raw(file);
    // The floor reads the rows the comparison has to read, each once and nothing joined or
    // grouped: the heads, the vouchers and the moves.
    const auto [tavlo, floor] = timeRounds(
        runs,
        [&] {
            wait(db.run([](DbContext& c) {
                c.execute(QStringLiteral("SELECT 1"), {},
                    { QStringLiteral("tblSaleInvoice"), QStringLiteral("tblBayInvoice"),
                        QStringLiteral("tblMatMoves") });
            }));
            QCoreApplication::processEvents();
        },
        [&] { wait(db.reports().comparison(from, to, QStringLiteral("m"))); }, {},
        [&] {
            raw.scan("SELECT Guid, IDate, IType, LTotal FROM tblSaleInvoice WHERE IsDelete = 0");
            raw.scan("SELECT Guid, IDate, IType, LTotal FROM tblBayInvoice WHERE IsDelete = 0");
            raw.scan("SELECT Pdate, Ptype, LTotal, ExpID FROM tblTakePayment WHERE IsDelete = 0");
            raw.scan(
                "SELECT GUID_Mat, IType, Vdate, Quant, Price, Price1 FROM tblMatMoves WHERE IsDelete = 0");
        });
    wait(db.close());
    printRow("comparison by month over the year", tavlo, floor);
}

} // namespace

// A child run (--child work file): one first load in this fresh process, its milliseconds printed.
int runChild(const QString& work, const QString& file)
{
    QElapsedTimer t;
    if (work == QLatin1String("first-load")) {
        AppDatabase db(file);
        applyCache(db);
        // The open (and what it checks) is no part of the load.
        wait(db.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); }));
        t.start();
        wait(db.catalogue().catalog());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        wait(db.close());
        std::printf("%.3f\n", ms);
        return 0;
    }
    if (work == QLatin1String("open-load")) {
        t.start();
        AppDatabase db(file);
        applyCache(db);
        wait(db.catalogue().catalog());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        wait(db.close());
        std::printf("%.3f\n", ms);
        return 0;
    }
    if (work == QLatin1String("open-load-floor")) {
        t.start();
        Raw raw(file);
        const std::unique_ptr<FloorList> kept = floorFirstLoad(raw);
        std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
        return 0;
    }
    if (work == QLatin1String("first-load-floor")) {
        Raw raw(file);
        raw.scan("SELECT 1");
        t.start();
        const std::unique_ptr<FloorList> kept = floorFirstLoad(raw);
        std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
        return 0;
    }
    std::fprintf(stderr, "unknown child work %s\n", qPrintable(work));
    return 2;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The children of the start row.
    if (argc == 2 && std::strcmp(argv[1], "--start-child") == 0)
        return startChild();
    if (argc == 2 && std::strcmp(argv[1], "--start-floor") == 0)
        return startFloorChild();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const qsizetype at = args.indexOf(QStringLiteral("--cache")); at >= 0 && at + 1 < args.size())
        gCacheKiB = args.at(at + 1).toInt();
    if (args.size() >= 3 && args.first() == QLatin1String("--child"))
        return runChild(args.at(1), args.at(2));
    if (args.size() >= 3 && args.first() == QLatin1String("--sheet-child"))
        return tavlo::tools::sheetChild(args.at(1), args.at(2), gCacheKiB);
    const bool journals = args.removeAll(QStringLiteral("--journals")) > 0;
    QString only;
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at >= 0) {
        only = at + 1 < args.size() ? args.at(at + 1) : QString();
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--cache")); at >= 0) {
        gCacheKiB = at + 1 < args.size() ? args.at(at + 1).toInt() : 0;
        if (gCacheKiB <= 0) {
            std::fprintf(stderr, "--cache takes a size in KiB\n");
            return 2;
        }
        args.remove(at, 2);
    }
    const int runs = !args.isEmpty() ? args.takeFirst().toInt() : 7;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: perf_bench [--cache KiB] [runs] [folder]\n");
        return 2;
    }
    QTemporaryDir temp;
    const QString folder = !args.isEmpty() ? args.takeFirst() : temp.path();
    QDir().mkpath(folder);
    const QString items = QDir(folder).filePath(QStringLiteral("perf_items.sqlite"));
    const QString year = QDir(folder).filePath(QStringLiteral("perf_year.sqlite"));
    if (!QFile::exists(items)) {
        std::fprintf(stderr, "making %s\n", qPrintable(items));
        makeItemsFile(items, 100000);
    }
    if (!QFile::exists(year)) {
        std::fprintf(stderr, "making %s\n", qPrintable(year));
        makeYearFile(year, 20000, 100000, 10);
    }

    std::printf("runs: %d; times in ms; page cache: %s\n", runs,
        gCacheKiB > 0 ? qPrintable(QStringLiteral("%1 KiB").arg(gCacheKiB)) : "as opened");
    std::printf("| %-52s | %9s | %9s | %9s | %7s |\n", "work", "median", "worst", "floor", "ratio");
    const auto wanted = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    if (wanted("catalogue")) {
        catalogueRows(items, "catalogue first load, 100,000 items", runs);
        catalogueRows(year, "catalogue first load, year (20,000 items, 1M moves)", runs);
    }
    if (wanted("search"))
        searchRows(items, runs);
    if (wanted("sheet"))
        tavlo::tools::sheetRows(items, runs, gCacheKiB);
    if (only == QLatin1String("growth"))
        growthRows(folder, runs);
    if (wanted("start")) {
        openLoadRow(items, runs);
        homeStartRow(items, runs);
    }
    if (wanted("comparison"))
        comparisonRow(year, runs);
    if (wanted("post"))
        saveInvoiceRow(year, folder, runs);
    if (wanted("counter"))
        counterRows(year, folder, runs);
    if (wanted("mover")) {
        firstSaleRows(year, folder, runs);
        moverRows(year, folder, runs);
    }
    if (only == QLatin1String("post-growth"))
        postGrowthRows(year, folder, runs);
    if (journals)
        journalRows(year, folder, runs);
    return 0;
}
