// Times the settings page's ERP import of a big catalogue: the items, parties, groups and units
// of report_gen's generated year, written as an ERP exchange file, taken in as a first import
// into a fresh shop through the page (the file picked, read and decoded, its plan, the
// confirmation, the undo copy, the import with its FIFO re-cost, the symbol, the reads after
// it). For each run: the time from the picked file to the import's message, and the longest
// pause of the UI thread meanwhile (a 1 ms tick notes each gap between its turns). Beside them,
// the floor: the longest gap of the same tick on the idle event loop for as long, in the same
// run. Qt's widget file dialog, which stands in for the platform's here, takes about as long as
// one frame to close; its closing is timed apart.
//
//   settings_import_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// Run report_gen first to make the file; it is only read. Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/settings_screen.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;
using Json = nlohmann::ordered_json;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::printRow;
using tavlo::tools::UiGapMeter;
using tavlo::tools::wait;

std::string text(const QString& s)
{
    return s.toStdString();
}

// The catalogue of the shop in `path` as the ERP sends it.
Json catalogueFile(const QString& path, int& items, int& parties, int& groups)
{
    AppDatabase source(path);
    wait(probeOpen(source));
    Json file = Json::object();
    file["app"] = "olvane";
    file["schemaVersion"] = 4;
    file["asOf"] = "2026-03-01T08:00:00.000";
    file["link"] = { { "key", "bench-year" }, { "company", "Olvane Trading" }, { "storeName", "Year" },
        { "branchName", "Main" }, { "asOf", "" }, { "importedAt", "" }, { "boxGuid", nullptr } };
    file["tblCList"] = Json::parse(
        R"([{ "GUID": "cur-main", "ANa": "ليرة", "ENa": "Pound", "Code": "SYP", "IsMain": 1, "SubCnt": 0 }])");
    Json& units = file["tblUnits"] = Json::array();
    QHash<qint64, QString> unitGuid;
    for (const Unit& u : wait(source.catalogue().unitsList())) {
        const QString guid = QStringLiteral("unit-%1").arg(u.uid);
        unitGuid.insert(u.uid, guid);
        units.push_back({ { "GUID", text(guid) }, { "UNo", std::to_string(u.uid) }, { "ANa", text(u.aNa) },
            { "ENa", text(u.eNa) } });
    }
    Json& cats = file["tblMatCategory"] = Json::array();
    QHash<qint64, QString> groupGuid;
    for (const ItemGroup& g : wait(source.catalogue().groupsList())) {
        groupGuid.insert(g.catId, g.guid);
        cats.push_back({ { "GUID", text(g.guid) }, { "CATNum", text(g.catNum) }, { "ANa", text(g.aNa) },
            { "ENa", text(g.eNa) } });
    }
    Json& mats = file["tblMats"] = Json::array();
    for (const ItemView& item : wait(source.catalogue().allItems())) {
        Json row = { { "GUID", text(item.mat.guid) }, { "Code", text(item.mat.code) },
            { "ANa", text(item.mat.aNa) }, { "ENa", text(item.mat.eNa) }, { "FBalance", item.stock },
            { "Price1", item.price.price1 }, { "Price3", item.price.price3 },
            { "Price4", item.price.price4 } };
        if (item.mat.uid)
            row["UnitGuid"] = text(unitGuid.value(*item.mat.uid));
        if (item.mat.catId)
            row["CatGuid"] = text(groupGuid.value(*item.mat.catId));
        mats.push_back(std::move(row));
    }
    Json& people = file["tblCustSupp"] = Json::array();
    for (const Party& p : wait(source.ledger().allParties())) {
        people.push_back({ { "GUID", text(p.guid) }, { "MType", p.mType }, { "ANa", text(p.aNa) },
            { "FBalance", p.fBalance } });
    }
    items = int(file["tblMats"].size());
    parties = int(file["tblCustSupp"].size());
    groups = int(file["tblMatCategory"].size());
    wait(source.close());
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString year
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    if (!QFile::exists(year)) {
        std::fprintf(
            stderr, "settings_import_bench: %s is missing; run report_gen first\n", qPrintable(year));
        return 2;
    }
    FoldSection::setAnimationMs(0);
    quv::tavloTheme().applyTo(app);

    QTemporaryDir work;
    const QString erpPath = QDir(work.path()).filePath(QStringLiteral("olvane-year.zip"));
    int items = 0;
    int parties = 0;
    int groups = 0;
    {
        // A copy: the year's file is only read.
        const QString copy = QDir(work.path()).filePath(QStringLiteral("year.sqlite"));
        QFile::copy(year, copy);
        const Json file = catalogueFile(copy, items, parties, groups);
        QFile out(erpPath);
        out.open(QIODevice::WriteOnly);
        out.write(TavloFile::packUtf8(QByteArray::fromStdString(file.dump())));
        QFile::remove(copy);
    }
    std::printf("ERP file of %s: %d items, %d parties, %d groups, %.1f MB packed\n",
        qPrintable(QFileInfo(year).fileName()), items, parties, groups,
        double(QFileInfo(erpPath).size()) / (1 << 20));

    std::vector<double> total, longest, floor;
    std::vector<double> over, pageLongest, pageOver, dialogClose;
    for (int run = 0; run < runs; ++run) {
        tools::BenchSupport support;
        std::shared_ptr<Settings> settings = support.sharedSettings();
        settings->setLocale(QStringLiteral("ar"));
        wait(settings->setFoldOpen(QStringLiteral("settings.olvaneData"), true));
        std::unique_ptr<AppDatabase> db = AppDatabase::open();
        wait(probeOpen(*db));
        UiGapMeter gaps(1);
        QElapsedTimer clock;
        tools::FilePickHost host(erpPath, QStringLiteral("olvaneImportDialog"), [&] {
            gaps.start();
            clock.start();
        });
        {
            tools::SettingsScreen screen(*db, *settings, host);
            SettingsPage* page = screen.page;
            SnackBar* snackBar = screen.snackBar;

            // Qt's widget file dialog (the platform's own dialog on Windows) is slow to go away:
            // its closing is timed apart, as the import's first pause holds it.
            {
                auto* files = new QFileDialog(page);
                files->show();
                QCoreApplication::processEvents();
                QElapsedTimer closing;
                closing.start();
                files->hide();
                delete files;
                dialogClose.push_back(msSince(closing));
            }
            page->section(QStringLiteral("olvaneData"))->findChild<OlvaneSection*>()->importOlvane();
            // From the page's first busy run on: the page's own work, after the file dialog
            // (Qt's widget dialog here, the platform's on Windows) has closed.
            UiGapMeter pageGaps(1);
            // Done when the counts are said and the page has read the new data.
            while (!(gaps.running() && !page->busy()
                && snackBar->text().startsWith(QStringLiteral("تم الاستيراد")) && page->olvaneLink())) {
                if (!pageGaps.running() && page->busy())
                    pageGaps.start();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            total.push_back(msSince(clock));
            longest.push_back(gaps.stop());
            over.push_back(gaps.over());
            pageLongest.push_back(pageGaps.stop());
            pageOver.push_back(pageGaps.over());
            if (run == 0)
                std::printf("first run: %s\n", qPrintable(snackBar->text()));

            // The floor: the idle loop, for as long.
            floor.push_back(gaps.idleFor(total.back()));
        }
        wait(db->close());
    }
    std::printf("first ERP import through the settings page, %d runs (each into a fresh shop):\n", runs);
    printRow("picked file to the counts message", total);
    printRow("longest UI-thread pause during the import", longest);
    printRow("pauses over 16 ms during the import (count)", over);
    printRow("longest pause from the page's busy run on", pageLongest);
    printRow("pauses over 16 ms from the busy run on (count)", pageOver);
    printRow("floor: longest gap of the idle loop as long", floor);
    printRow("Qt's widget file dialog hidden and deleted", dialogClose);
    return 0;
}
