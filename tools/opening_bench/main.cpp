// Times the opening stock page on a shop of many items: from the page's construction until its
// rows are loaded and painted, on a freshly opened database (cold) and again on the same one
// (warm, the catalogue kept); then scrolling a page of rows, a jump to the end, and one search
// keystroke over all items. Each figure is given as median and worst over the runs.
//
//   opening_bench [items] [runs]   (defaults: 100000, 7). Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/stock_docs/opening_rows.h"
#include "tavlo/ui/stock_docs/opening_stock_page.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::wait;

using tavlo::tools::printRow;

// Items with a code and an English name, every third with an opening in the main store.
void fill(AppDatabase& db, int count)
{
    const qint64 store = wait(db.stock().mainStoreId());
    wait(db.transaction([count, store](DbContext& c) {
        for (int i = 1; i <= count; ++i) {
            const qint64 mid = c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, Code, ANa, ENa, IsMat) VALUES (?, ?, ?, ?, ?)"),
                { newGuid(), QStringLiteral("62%1").arg(i, 10, 10, QLatin1Char('0')),
                    QStringLiteral("صنف رقم %1").arg((i * 7919) % count), QStringLiteral("Item %1").arg(i),
                    qint64(i % 50 == 0 ? 11 : 1) },
                { QStringLiteral("tblMats") });
            if (i % 3 == 0) {
                c.execute(QStringLiteral("INSERT INTO tblMatBalance (MID, WID, FBalance) VALUES (?, ?, ?)"),
                    { mid, store, double(i % 17) }, { QStringLiteral("tblMatBalance") });
            }
        }
    }));
}

// Builds the page under `root`, shows it and waits until its rows are loaded and painted.
// `listed` gets the time until the catalogue answer was taken.
OpeningStockPage* openPage(QWidget& root, double* listed = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto* page = new OpeningStockPage(&root);
    page->resize(root.size());
    page->show();
    bool seen = false;
    while (page->loading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!seen && page->itemCount() > 0) {
            seen = true;
            if (listed)
                *listed = msSince(t);
        }
    }
    page->repaint();
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 100000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 7;
    if (count <= 0) {
        std::fprintf(stderr, "usage: opening_bench [items] [runs]\n");
        return 2;
    }
    tavlo::tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    support.dressScreens(app);
    std::shared_ptr<Settings> settings = support.sharedSettings();
    const QString file = support.filePath(QStringLiteral("opening_bench.sqlite"));
    {
        AppDatabase db(file);
        wait(probeOpen(db));
        QElapsedTimer t;
        t.start();
        fill(db, count);
        std::printf("items: %d (filled in %.0f ms)\n", count, msSince(t));
        wait(db.close());
    }

    std::vector<double> cold, warm, scroll, jump, search, catalogue, copy, sequence, coldListed;
    int rows = 0, fields = 0;
    for (int run = 0; run < runs; ++run) {
        AppDatabase db(file);
        wait(probeOpen(db));
        QWidget root;
        root.resize(1280, 720);
        new AppScope(&db, settings.get(), &root);
        root.show();
        QCoreApplication::processEvents();

        QElapsedTimer t;
        t.start();
        double listed = 0;
        OpeningStockPage* page = openPage(root, &listed);
        cold.push_back(msSince(t));
        coldListed.push_back(listed);
        rows = page->rows()->rowCount();
        fields = page->fieldsMade();
        delete page;

        t.restart();
        page = openPage(root);
        warm.push_back(msSince(t));

        QScrollBar* bar = page->list()->verticalScrollBar();
        t.restart();
        bar->setValue(bar->value() + page->list()->viewport()->height());
        page->list()->viewport()->repaint();
        scroll.push_back(msSince(t));
        t.restart();
        bar->setValue(bar->maximum());
        page->list()->viewport()->repaint();
        jump.push_back(msSince(t));
        t.restart();
        page->searchField()->setText(QStringLiteral("item 99"));
        page->list()->viewport()->repaint();
        search.push_back(msSince(t));
        delete page;
        wait(db.close());

        // The database's share alone: the catalogue read on a fresh open, and the copy of it
        // that the page gets.
        AppDatabase alone(file);
        wait(probeOpen(alone));
        t.restart();
        wait(alone.catalogue().catalog());
        catalogue.push_back(msSince(t));
        t.restart();
        wait(alone.catalogue().allItems());
        copy.push_back(msSince(t));
        wait(alone.close());

        // The page's reads in its order, without the page.
        AppDatabase reads(file);
        wait(probeOpen(reads));
        t.restart();
        wait(reads.stock().stores());
        const qint64 store = wait(reads.stock().mainStoreId());
        wait(reads.catalogue().catalog());
        wait(reads.stock().openingsIn(store));
        sequence.push_back(msSince(t));
        wait(reads.close());
    }
    std::printf(
        "opening stock page, %d rows listed (%d field texts made at open), %d runs:\n", rows, fields, runs);
    printRow("open to painted rows, fresh database", cold);
    printRow("  of which until the catalogue was taken", coldListed);
    printRow("open to painted rows, catalogue kept", warm);
    printRow("scroll one screen and paint", scroll);
    printRow("jump to the last row and paint", jump);
    printRow("first search keystroke and paint", search);
    printRow("catalogue read alone, fresh database", catalogue);
    printRow("its copy, catalogue kept (the page takes none)", copy);
    printRow("the page's reads alone, fresh database", sequence);
    return 0;
}
