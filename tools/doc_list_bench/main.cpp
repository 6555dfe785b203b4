// Times the document lists on a big shop: the generated year of report_gen (100,000 invoices).
// For each run, on a database opened anew: the sale list from a cold database (no kept answers)
// until its first day's documents are painted; the same list reopened on that database, painted
// from the answer memo before any query answers; then the busiest day of the year opened by hand
// (once the reopened list's own queries are done) until its documents are painted, with the longest the UI
// thread went without handling events meanwhile (a 2 ms tick counts the gaps), and the paint of a screenful
// as the day scrolls. Then the way a shop starts: a database opened anew, the list warm-up 3 s
// later (as the shell runs it) with the UI thread's longest gap while it reads, and at 5 s the
// sale list's first paint and the first item search.
//
//   doc_list_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// Run report_gen first to make the file. Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/doc_list/doc_list_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/list_warmup.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include "tools/support/bench_screen.h"
#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::wait;

using tavlo::tools::BenchScreen;
using tavlo::tools::printRow;
using tavlo::tools::UiGapMeter;

int docRows(const DocListPage& page)
{
    int n = 0;
    for (const DocListEntry& e : page.model()->entries())
        n += e.kind() == DocListEntry::Kind::Doc;
    return n;
}

// Spins the event loop until `done`, building the rows as the page would after each answer.
void spin(DocListPage& page, const std::function<bool()>& done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        page.rebuildNow();
    }
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "doc_list_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    tavlo::tools::BenchSupport support;
    support.dressScreens(app);
    std::shared_ptr<Settings> settings = support.sharedSettings();

    std::vector<double> cold, memo, busy, stall, scroll;
    int busiestCount = 0;
    int dayCount = 0;
    for (int run = 0; run < runs; ++run) {
        AppDatabase database(file);
        wait(probeOpen(database));
        BenchScreen screen(database, *settings);
        QWidget& root = screen.root;
        Navigator* nav = screen.nav;

        // Cold: nothing kept yet.
        QElapsedTimer t;
        t.start();
        auto* page = new DocListPage(22, nav);
        nav->push(page);
        spin(*page, [&] { return docRows(*page) > 0; });
        root.repaint();
        cold.push_back(msSince(t));
        dayCount = int(page->days->size());
        nav->pop();
        QCoreApplication::processEvents();

        // Reopened: the first build shows the kept days and the kept first day.
        t.restart();
        page = new DocListPage(22, nav);
        nav->push(page);
        page->rebuildNow();
        root.repaint();
        const double fromMemo = msSince(t);
        if (docRows(*page) == 0) {
            std::fprintf(stderr, "doc_list_bench: the reopened list did not show its kept first day\n");
            return 1;
        }
        memo.push_back(fromMemo);

        // The busiest day, opened by hand, with the UI thread's longest gap.
        size_t busiest = 0;
        for (size_t i = 0; i < page->days->size(); ++i)
            if ((*page->days)[i].count > (*page->days)[busiest].count)
                busiest = i;
        const DocDay day = (*page->days)[busiest];
        busiestCount = day.count;
        page->_toggle(0, (*page->days)[0]); // the newest day closes
        page->rebuildNow();
        // The reopened list's own live queries (the whole year's days among them) finish first.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        UiGapMeter gaps;
        t.restart();
        gaps.start();
        page->_toggle(int(busiest), day);
        page->rebuildNow();

        const int row = page->model()->headerRow(day.day);
        page->view()->scrollTo(page->model()->index(row), QAbstractItemView::PositionAtTop);
        while (docRows(*page) < day.count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        root.repaint();
        busy.push_back(msSince(t));
        stall.push_back(gaps.stop());

        // A screenful painted at each step while the day scrolls through.
        QScrollBar* bar = page->view()->verticalScrollBar();
        double worst = 0;
        const int step = std::max(1, page->view()->viewport()->height() / 2);
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->value() + step);
            t.restart();
            page->view()->viewport()->repaint();
            worst = std::max(worst, msSince(t));
        }
        scroll.push_back(worst);
        delete nav;
        wait(database.close());
    }
    std::printf("sale list on %s: %d days, busiest day %d documents; %d runs (each a fresh open):\n",
        qPrintable(QFileInfo(file).fileName()), dayCount, busiestCount, runs);
    printRow("cold database: first day's documents painted", cold);
    printRow("reopened: first paint from the answer memo", memo);
    printRow("busiest day opened (idle worker): documents painted", busy);
    printRow("longest UI-thread gap while that day loaded", stall);
    printRow("worst paint of a screenful while it scrolled", scroll);

    // The two queries alone on the worker, each on a database opened anew (nothing kept).
    std::vector<double> daysMs, dayMs;
    for (int run = 0; run < runs; ++run) {
        AppDatabase database(file);
        wait(probeOpen(database));
        QObject receiver;
        std::shared_ptr<const std::vector<DocDay>> got;
        QElapsedTimer t;
        t.start();
        auto daysStream = database.ledger().watchDocDays(
            22, &receiver, [&](std::shared_ptr<const std::vector<DocDay>> v) { got = std::move(v); });
        while (!got)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        daysMs.push_back(msSince(t));
        const DocDay busiest = *std::max_element(
            got->begin(), got->end(), [](const DocDay& a, const DocDay& b) { return a.count < b.count; });
        std::shared_ptr<const std::vector<DocSummary>> docsGot;
        t.restart();
        auto dayStream = database.ledger().watchDocsOn(22, busiest.day, &receiver,
            [&](std::shared_ptr<const std::vector<DocSummary>> v) { docsGot = std::move(v); });
        while (!docsGot)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        dayMs.push_back(msSince(t));
        daysStream.reset();
        dayStream.reset();
        wait(database.close());
    }
    std::printf("queries on the worker:\n");
    printRow("the year's days of the sales (watchDocDays)", daysMs);
    printRow("the busiest day's documents (watchDocsOn)", dayMs);

    // As a shop starts: open, the warm-up at 3 s, the sale list and an item search at 5 s.
    std::vector<double> warmGap, idleGap, warmMs, startList, startSearch;
    for (int run = 0; run < runs; ++run) {
        AppDatabase database(file);
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        wait(probeOpen(database));
        BenchScreen screen(database, *settings);
        QWidget& root = screen.root;
        Navigator* nav = screen.nav;
        UiGapMeter gaps;
        // The floor: the same tick over the second before the warm-up, with nothing to do.
        while (sinceOpen.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gaps.start();
        while (sinceOpen.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        idleGap.push_back(gaps.stop());

        bool warmed = false;
        QElapsedTimer t;
        t.start();
        gaps.start();
        ListWarmup* warmup = ListWarmup::start([&]() -> AppDatabase* { return &database; }, &root);
        QObject::connect(warmup, &ListWarmup::finished, [&] { warmed = true; });
        while (!warmed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        warmMs.push_back(msSince(t));
        warmGap.push_back(gaps.stop());
        while (sinceOpen.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        t.restart();
        auto* page = new DocListPage(22, nav);
        nav->push(page);
        page->rebuildNow();
        root.repaint();
        startList.push_back(msSince(t));
        if (docRows(*page) == 0) {
            std::fprintf(
                stderr, "doc_list_bench: the list opened after the warm-up did not show its first day\n");
            return 1;
        }
        t.restart();
        QFuture<ItemList> items = database.catalogue().catalog();
        if (!items.isFinished()) {
            std::fprintf(stderr, "doc_list_bench: the warm-up left no kept catalogue\n");
            return 1;
        }
        const ItemList list = items.result();
        const std::vector<int> found = database.catalogue().filterItemRows(list, QStringLiteral("1"), 0);
        startSearch.push_back(msSince(t));
        if (found.empty())
            std::fprintf(stderr, "doc_list_bench: the item search found nothing\n");
        delete nav;
        wait(database.close());
    }
    std::printf("as a shop starts (open, warm-up at 3 s, list and item search at 5 s):\n");
    printRow("warm-up: from its start to its end", warmMs);
    printRow("longest UI-thread gap while it read", warmGap);
    printRow("floor: longest gap over the idle second before", idleGap);
    printRow("sale list at 5 s: first day painted (from the memo)", startList);
    printRow("first item search at 5 s (catalogue kept)", startSearch);
    return 0;
}
