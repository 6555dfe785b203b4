// Times the items import of a spreadsheet against a full shop: a file of 20,000 rows (half of
// them update items of the shop, half add new ones, over a few units and groups) against 20,000
// items. Per run: the plan over the read sheet (in place, and through planInBackground from the
// call to the answer), and the writing of the whole plan on a fresh copy of the shop (from the
// call to the answer, with the notices it sent delivered). Beside the writing, the floor: the same
// item and price rows written through sqlite3 on another copy, 500 items a transaction as the
// import commits them, with statements prepared once; the two take turns at going first. The writing's
// peak memory is the process's high-water mark (VmHWM, reset just before the call, once the heap
// has given back what it held freed) above its resident size then.
//
// Then the same import from its screen, the settings page's items section, on a fresh copy of
// the shop: the file picked in the section's open dialog (its folder shown, then Open clicked),
// read and planned, the preview answered with Import, the rows written, until the section says it
// is done. For each run: the time from the click on Open to that message, the UI thread's longest pause
// meanwhile (a 1 ms tick notes each gap between its turns) and the peak memory above the start; beside them
// the floor, the longest gap of the same tick on the idle event loop for as long, in the same run, and the
// file read from disk into its sheet just before each run.
//
//   items_import_bench [rows] [runs] [plan|screen]
//   (defaults: 20000, 5; "plan" times the plan only, "screen" the read and the screen only)
//
// Runs on databases made in a temporary folder, offscreen.
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/items_import_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/peak_memory.h"
#include "tools/support/settings_screen.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::printRow;
using tavlo::tools::printRowMb;
using tavlo::tools::resetPeakMemory;
using tavlo::tools::statusMb;
using tavlo::tools::UiGapMeter;
using tavlo::tools::wait;

double importBenchMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QString importBenchCode(int i)
{
    return QString::number(6280000000000LL + i);
}

const QStringList kImportBenchUnits = { "حبة", "كغ", "كيس", "علبة", "كرتونة", "ليتر", "box", "pack" };
const QStringList kImportBenchGroups = { "مواد غذائية", "خضار", "فواكه", "منظفات", "مشروبات", "ألبان",
    "حلويات", "معلبات", "Bakery", "Frozen", "Toys", "Tools" };

// `items` items with codes, names and price rows, written at once.
void importBenchFill(AppDatabase& database, int items)
{
    wait(database.transaction([items](DbContext& c) {
        for (int i = 0; i < items; ++i) {
            const qint64 mid
                = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code) VALUES (?, ?, ?)"),
                    { newGuid(), QStringLiteral("صنف %1").arg(i, 5, 10, QChar(u'0')), importBenchCode(i) },
                    { QStringLiteral("tblMats") });
            c.execute(
                QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3, Price4) VALUES (?, ?, ?, ?)"),
                { mid, 10.0 + i % 50, 10.0 + i % 50, 15.0 + i % 50 }, { QStringLiteral("tblMatPrices") });
        }
        return 0;
    }));
}

// Even rows update the shop's items (a new price and, for some, a unit and a group), odd rows add
// new ones with everything filled in.
QByteArray importBenchFile(int rows)
{
    QString text = QStringLiteral("Barcode,Name,Name En,Unit,Group,Sale price,Purchase price,Opening qty,By "
                                  "weight\r\n");
    for (int i = 0; i < rows; ++i) {
        const bool update = i % 2 == 0;
        const QString unit = i % 3 ? kImportBenchUnits[i % kImportBenchUnits.size()] : QString();
        const QString group = i % 4 ? kImportBenchGroups[i % kImportBenchGroups.size()] : QString();
        const QString sale = QString::number(100 + i % 900) + (i % 5 ? QString() : QStringLiteral(".5"));
        if (update) {
            text += QStringLiteral("%1,,,%2,%3,%4,,,\r\n").arg(importBenchCode(i / 2), unit, group, sale);
        } else {
            text += QStringLiteral("%1,مادة جديدة %2,New item %2,%3,%4,%5,%6,%7,%8\r\n")
                        .arg(importBenchCode(1000000 + i))
                        .arg(i)
                        .arg(unit, group, sale, QString::number(50 + i % 700), QString::number(i % 40),
                            i % 7 ? QString() : QStringLiteral("yes"));
        }
    }
    return text.toUtf8();
}

void importBenchStep(sqlite3* h, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "items_import_bench: floor statement failed: %s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
    sqlite3_reset(st);
}

void importBenchExec(sqlite3* h, const char* sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "items_import_bench: %s failed: %s\n", sql, sqlite3_errmsg(h));
        std::exit(1);
    }
}

void importBenchText(sqlite3_stmt* st, int at, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void importBenchId(sqlite3_stmt* st, int at, const std::optional<qint64>& id)
{
    if (id)
        sqlite3_bind_int64(st, at, *id);
    else
        sqlite3_bind_null(st, at);
}

// The item and price rows of the plan, one transaction per item. Units and groups are made
// beforehand, outside the time.
double importBenchFloor(AppDatabase& database, const ImportPlan& plan)
{
    return wait(database.run([&plan](DbContext& c) {
        QHash<QString, qint64> units;
        QHash<QString, qint64> groups;
        for (const QString& name : kImportBenchUnits)
            units.insert(name,
                c.insert(QStringLiteral("INSERT INTO tblUnits (GUID, ANa) VALUES (?, ?)"),
                    { newGuid(), name }, { QStringLiteral("tblUnits") }));
        for (const QString& name : kImportBenchGroups)
            groups.insert(name,
                c.insert(QStringLiteral("INSERT INTO tblMatCategory (GUID, ANa) VALUES (?, ?)"),
                    { newGuid(), name }, { QStringLiteral("tblMatCategory") }));
        const auto unitOf = [&](const QString& name) -> std::optional<qint64> {
            return name.isEmpty() ? std::nullopt : std::optional<qint64>(units.value(name));
        };
        const auto groupOf = [&](const QString& name) -> std::optional<qint64> {
            return name.isEmpty() ? std::nullopt : std::optional<qint64>(groups.value(name));
        };

        sqlite3* h = c.handle();
        sqlite3_stmt* addItem = nullptr;
        sqlite3_stmt* addPrice = nullptr;
        sqlite3_stmt* setItem = nullptr;
        sqlite3_stmt* setPrice = nullptr;
        sqlite3_prepare_v2(h,
            "INSERT INTO tblMats (GUID, Code, ANa, ENa, UID, CATID, IsMat, FBalance, ScaleItem, TaxRate, "
            "TaxRate2) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, 0, 0)",
            -1, &addItem, nullptr);
        sqlite3_prepare_v2(h,
            "INSERT INTO tblMatPrices (MID, Price1, Price3, Price4, PriceU1, PriceU2) VALUES (?, ?, ?, ?, 0, "
            "0)",
            -1, &addPrice, nullptr);
        sqlite3_prepare_v2(h,
            "UPDATE tblMats SET Code = ?, ANa = ?, ENa = ?, UID = ?, CATID = IFNULL(?, CATID), UpdatedAt = ? "
            "WHERE MID = ?",
            -1, &setItem, nullptr);
        sqlite3_prepare_v2(h,
            "INSERT INTO tblMatPrices (MID, Price1, Price3, Price4, PriceU1, PriceU2) VALUES (?, ?, ?, ?, ?, "
            "?) "
            "ON CONFLICT(MID) DO UPDATE SET Price3 = excluded.Price3, Price4 = excluded.Price4, "
            "PriceU1 = excluded.PriceU1, PriceU2 = excluded.PriceU2",
            -1, &setPrice, nullptr);

        // As the import commits: a few hundred items a transaction.
        constexpr int batch = 500;
        int written = 0;
        auto begin = [&] {
            if (written % batch == 0)
                importBenchExec(h, "BEGIN");
        };
        auto commit = [&] {
            if (++written % batch == 0)
                importBenchExec(h, "COMMIT");
        };
        QElapsedTimer t;
        t.start();
        for (const ImportRow& row : plan.adds) {
            begin();
            importBenchText(addItem, 1, newGuid());
            importBenchText(addItem, 2, row.code);
            importBenchText(addItem, 3, row.name);
            importBenchText(addItem, 4, row.nameEn);
            importBenchId(addItem, 5, unitOf(row.unit));
            importBenchId(addItem, 6, groupOf(row.group));
            sqlite3_bind_double(addItem, 7, row.opening.value_or(0.0));
            sqlite3_bind_int(addItem, 8, row.byWeight == true ? 1 : 0);
            importBenchStep(h, addItem);
            sqlite3_bind_int64(addPrice, 1, sqlite3_last_insert_rowid(h));
            sqlite3_bind_double(addPrice, 2, row.buy.value_or(0.0));
            sqlite3_bind_double(addPrice, 3, row.buy.value_or(0.0));
            sqlite3_bind_double(addPrice, 4, row.sale.value_or(0.0));
            importBenchStep(h, addPrice);
            commit();
        }
        for (const ImportRow& row : plan.updates) {
            const ImportItem& item = *row.existing;
            begin();
            importBenchText(setItem, 1, row.code.isEmpty() ? item.code : row.code);
            importBenchText(setItem, 2, row.name.isEmpty() ? item.name : row.name);
            importBenchText(setItem, 3, row.nameEn.isEmpty() ? item.nameEn : row.nameEn);
            importBenchId(setItem, 4, row.unit.isEmpty() ? item.uid : unitOf(row.unit));
            importBenchId(setItem, 5, groupOf(row.group));
            sqlite3_bind_int64(setItem, 6, QDateTime::currentSecsSinceEpoch());
            sqlite3_bind_int64(setItem, 7, item.mid);
            importBenchStep(h, setItem);
            sqlite3_bind_int64(setPrice, 1, item.mid);
            sqlite3_bind_double(setPrice, 2, row.buy.value_or(item.buy));
            sqlite3_bind_double(setPrice, 3, row.buy.value_or(item.buy));
            sqlite3_bind_double(setPrice, 4, row.sale.value_or(item.sale));
            sqlite3_bind_double(setPrice, 5, item.unit2Price);
            sqlite3_bind_double(setPrice, 6, item.unit3Price);
            importBenchStep(h, setPrice);
            commit();
        }
        if (written % batch != 0)
            importBenchExec(h, "COMMIT");
        const double ms = importBenchMs(t);
        for (sqlite3_stmt* st : { addItem, addPrice, setItem, setPrice })
            sqlite3_finalize(st);
        return ms;
    }));
}

} // namespace

int main(int argc, char** argv)
{
    tools::prepareBenchProcess();
    tavlo::pinLocalZone(); // as the program does: every item written stamps its local time
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? std::max(100, args[1].toInt()) : 20000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const bool planOnly = args.size() > 3 && args[3] == QLatin1String("plan");
    const bool screenOnly = args.size() > 3 && args[3] == QLatin1String("screen");
    tools::BenchSupport support;
    std::shared_ptr<Settings> settings = support.sharedSettings();

    const QByteArray bytes = importBenchFile(rows);
    std::vector<double> reads;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const SheetData read = CountImport::read(bytes);
        reads.push_back(importBenchMs(t));
    }
    const SheetData sheet = CountImport::read(bytes);
    QList<QStringList> cells;
    QList<int> numbers;
    for (const SheetRow& row : sheet.rows) {
        cells << row.cells;
        numbers << row.number;
    }

    std::vector<double> plans, background, applies, floors, applyPeaks;
    for (int run = 0; run < (screenOnly ? 0 : runs); ++run) {
        const QString dir = support.path();
        AppDatabase database(QDir(dir).filePath(QStringLiteral("import%1.sqlite").arg(run)));
        AppDatabase floorBase(QDir(dir).filePath(QStringLiteral("floor%1.sqlite").arg(run)));
        wait(probeOpen(database));
        wait(probeOpen(floorBase));
        importBenchFill(database, rows);
        importBenchFill(floorBase, rows);
        const ItemViews items = wait(database.catalogue().allItems());

        ImportPlan plan;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            ImportPlan fresh = CsvImport::plan(cells, items, numbers);
            plans.push_back(importBenchMs(t));
            // The plan it replaces goes after the time.
            std::swap(plan, fresh);
            t.restart();
            const ImportPlan later = wait(CsvImport::planInBackground(sheet.rows, items));
            background.push_back(importBenchMs(t));
            if (later.adds.size() != plan.adds.size())
                return 1;
        }
        if (int(plan.adds.size() + plan.updates.size()) != rows || !plan.bad.empty()) {
            std::fprintf(stderr, "items_import_bench: %zu adds, %zu updates, %zu bad rows\n",
                plan.adds.size(), plan.updates.size(), plan.bad.size());
            return 1;
        }

        if (planOnly) {
            wait(database.close());
            wait(floorBase.close());
            continue;
        }
        // The two take turns at going first.
        if (run % 2 == 0)
            floors.push_back(importBenchFloor(floorBase, plan));
        const double before = resetPeakMemory();
        QElapsedTimer t;
        t.start();
        const ImportResult result = wait(CsvImport::apply(database, *settings, plan));
        applies.push_back(importBenchMs(t));
        applyPeaks.push_back(statusMb("VmHWM:") - before);
        if (run % 2 == 1)
            floors.push_back(importBenchFloor(floorBase, plan));
        if (result.added + result.updated != rows) {
            std::fprintf(stderr, "items_import_bench: %d added, %d updated\n", result.added, result.updated);
            return 1;
        }
        wait(database.close());
        wait(floorBase.close());
    }
    std::printf("items import, %d rows against %d items (half updates), %d runs\n", rows, rows, runs);
    printRow("reading the file (CountImport::read)", reads);
    printRow("plan (in place)", plans);
    printRow("plan (planInBackground, call to answer)", background);
    printRow("apply (call to answer, notices delivered)", applies);
    printRow("floor: the item and price rows raw, 500 a commit", floors);
    printRowMb("apply's peak memory above its start", applyPeaks);
    if (planOnly)
        return 0;

    // From its screen.
    FoldSection::setAnimationMs(0);
    const QString csvPath = QDir(support.path()).filePath(QStringLiteral("items.csv"));
    {
        QFile csv(csvPath);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(importBenchFile(rows)) < 0) {
            std::fprintf(stderr, "items_import_bench: cannot write %s\n", qPrintable(csvPath));
            return 1;
        }
    }
    settings->setLocale(QStringLiteral("ar"));
    wait(settings->setFoldOpen(QStringLiteral("settings.importItems"), true));
    const QString done = DataExchangeTexts::itemsDone.ar.toString().section(u':', 0, 0);
    std::vector<double> screenTotal, screenLongest, screenFloor, screenPeaks, screenReads, screenLongestAt;
    for (int run = 0; run < runs; ++run) {
        AppDatabase database(QDir(support.path()).filePath(QStringLiteral("screen%1.sqlite").arg(run)));
        wait(probeOpen(database));
        importBenchFill(database, rows);
        {
            // The floor of the whole: the picked file read from disk into its sheet, in this run.
            QElapsedTimer t;
            t.start();
            QFile csv(csvPath);
            if (!csv.open(QIODevice::ReadOnly))
                return 1;
            const SheetData read = CountImport::read(csv.readAll());
            screenReads.push_back(importBenchMs(t));
            if (read.rows.size() != rows + 1)
                return 1;
        }
        UiGapMeter gaps(1);
        QElapsedTimer clock;
        double rssAtPick = 0;
        tools::FilePickHost host(csvPath, QStringLiteral("itemsImportDialog"), [&] {
            rssAtPick = resetPeakMemory();
            gaps.start();
            clock.start();
        });
        {
            tools::SettingsScreen screen(database, *settings, host);
            SettingsPage* page = screen.page;
            SnackBar* snackBar = screen.snackBar;
            auto* section = page->findChild<ItemsImportSection*>(QStringLiteral("section.importItems"));
            if (!section) {
                std::fprintf(stderr, "items_import_bench: no items section on the page\n");
                return 1;
            }
            section->importCsv();
            while (!(gaps.running() && !page->busy() && snackBar->text().startsWith(done)))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            screenTotal.push_back(importBenchMs(clock));
            screenLongest.push_back(gaps.stop());
            screenLongestAt.push_back(gaps.longestEndedAt());
            screenPeaks.push_back(statusMb("VmHWM:") - rssAtPick);
            if (run == 0)
                std::printf("  from its screen, first run: %s\n", qPrintable(snackBar->text()));

            // The floor: the idle loop, for as long.
            screenFloor.push_back(gaps.idleFor(screenTotal.back()));
        }
        wait(database.close());
    }
    printRow("from its screen: picked file to the done message", screenTotal);
    printRow("  floor: the file read from disk into its sheet", screenReads);
    std::sort(screenTotal.begin(), screenTotal.end());
    std::sort(screenReads.begin(), screenReads.end());
    std::printf("  %-52s %8.1fx\n", "  median against that floor",
        screenTotal[screenTotal.size() / 2] / screenReads[screenReads.size() / 2]);
    printRow("  longest UI-thread pause meanwhile", screenLongest);
    printRow("    when it ended, since the pick (ms)", screenLongestAt);
    printRow("  floor: longest gap of the idle loop as long", screenFloor);
    printRowMb("  peak memory above the pick", screenPeaks);
    return 0;
}
