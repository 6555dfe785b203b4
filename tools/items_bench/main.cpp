// Times the items list over a catalogue of many items: opening the page while the catalogue and
// the groups are kept (to the first painted view), one search keystroke (the field's change, the
// filter, the list's new rows and one paint), and scrolling the grouped view with every section
// open (one step and one paint). Usage: items_bench [items] [rounds] [groups] (defaults 100000,
// 20 and 40). Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/items/item_rows_model.h"
#include "tavlo/ui/items/items_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/shop_items.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::Figures;
using tavlo::tools::msSince;
using tavlo::tools::wait;

template <typename F> void spinUntil(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// `count` items spread over `groups` groups, every seventh without a group, with prices and codes.
void fill(AppDatabase& db, int count, int groups)
{
    std::vector<qint64> ids;
    for (int g = 1; g <= groups; ++g) {
        MatCategoriesCompanion row;
        row.aNa = QStringLiteral("مجموعة %1").arg(g);
        ids.push_back(wait(db.catalogue().saveGroup(row)));
    }
    tools::ShopItems items;
    items.count = count;
    items.balance = [](int i) { return double(i % 13) - 2; };
    items.group = [ids](int i) {
        return ids.empty() || i % 7 == 0 ? SqlValue() : SqlValue(ids[size_t(i) % ids.size()]);
    };
    items.price3 = 1.25;
    items.price4 = 1.5;
    tools::fillItems(db, items);
}

void print(const char* what, const tools::Figures& figures)
{
    if (!figures.empty())
        std::printf("%-48s n=%5zu  median %8.3f ms  worst %8.3f ms\n", what, figures.count(),
            figures.median(), figures.worst());
}

} // namespace

int main(int argc, char** argv)
{
    tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    const int groups = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 40;
    if (count <= 0 || rounds <= 0 || groups < 0) {
        std::fprintf(stderr, "usage: items_bench [items] [rounds] [groups]\n");
        return 2;
    }
    tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    AppDatabase db(support.filePath(QStringLiteral("bench.sqlite")));
    FoldSection::setAnimationMs(0);

    QElapsedTimer t;
    t.start();
    fill(db, count, groups);
    std::printf("filled %d items in %d groups in %.0f ms\n", count, groups, msSince(t));

    QWidget root;
    root.resize(1024, 768);
    auto* scope = new AppScope(&db, &support.settings(), &root);
    WidgetUiHost host;
    scope->setHost(&host);
    auto* home = new QWidget;
    auto* nav = new Navigator(home, &root);
    nav->resize(root.size());
    scope->setNavigator(nav);
    root.show();

    // The first opening reads the catalogue and the groups; afterwards both are kept.
    t.restart();
    auto* first = new ItemsPage(nav);
    nav->push(first);
    spinUntil(
        [&] { return first->view() == ItemsPage::View::grouped || first->view() == ItemsPage::View::flat; });
    std::printf("first opening (reads the catalogue) %.0f ms\n", msSince(t));
    nav->pop();
    QCoreApplication::processEvents();

    Figures opening, keystroke, clearing, scrolling, openAll;
    for (int round = 0; round < rounds; ++round) {
        t.restart();
        auto* page = new ItemsPage(nav);
        nav->push(page);
        // Pushing shows the page: its load takes what is kept; then one paint.
        if (page->view() == ItemsPage::View::waiting)
            spinUntil([&] { return page->view() != ItemsPage::View::waiting; });
        page->repaint();
        opening.add(msSince(t));
        nav->pop();
        QCoreApplication::processEvents();
    }

    auto* page = new ItemsPage(nav);
    nav->push(page);
    spinUntil([&] { return page->view() != ItemsPage::View::waiting; });
    QCoreApplication::processEvents();

    const QStringList words = { QStringLiteral("صنف رقم 4711"), QStringLiteral("item 9"),
        QStringLiteral("620000012"), QStringLiteral("رقم 99"), QStringLiteral("zz") };
    // The first search builds nothing here: the catalogue's search keys come with it.
    for (int round = 0; round < rounds; ++round) {
        for (const QString& word : words) {
            for (int n = 1; n <= word.size(); ++n) {
                t.restart();
                page->searchField()->setText(word.left(n));
                page->repaint();
                keystroke.add(msSince(t));
            }
            t.restart();
            page->searchField()->clear();
            page->repaint();
            clearing.add(msSince(t));
        }
    }

    page->searchField()->clear();
    const bool grouped = page->view() == ItemsPage::View::grouped;
    nav->pop();
    QCoreApplication::processEvents();
    if (grouped) {
        for (int round = 0; round < std::max(1, rounds / 4); ++round) {
            auto* open = new ItemsPage(nav);
            nav->push(open);
            spinUntil([&] { return open->view() == ItemsPage::View::grouped; });
            QCoreApplication::processEvents();
            // Every section open (their bodies built), as the fold-all button does.
            FoldController* folds = open->findChild<FoldAllButton*>()->controller();
            t.restart();
            folds->setAll(true);
            QScrollBar* bar = open->groupedArea()->verticalScrollBar();
            // Until the sections' new heights reach the scroll area.
            for (int seen = -1; seen != bar->maximum();) {
                seen = bar->maximum();
                QCoreApplication::processEvents();
            }
            open->repaint();
            openAll.add(msSince(t));
            int opened = 0;
            for (FoldSection* s : open->foldSections())
                opened += s->shownOpen() ? 1 : 0;
            bar->setValue(0);
            // About one screen per step, down to the end.
            const int step = 600;
            for (int v = 0; v < bar->maximum(); v += step) {
                t.restart();
                bar->setValue(v);
                open->groupedArea()->viewport()->repaint();
                scrolling.add(msSince(t));
            }
            std::printf("grouped view: %d of %lld sections open, %d px tall\n", opened,
                static_cast<long long>(open->foldSections().size()), bar->maximum());
            nav->pop();
            QCoreApplication::processEvents();
        }
    } else {
        std::printf("the list is not grouped: no scrolling figures\n");
    }

    std::printf("\n%d items, %d groups, %d rounds\n", count, groups, rounds);
    print("opening the page from what is kept (+paint)", opening);
    print("search keystroke (filter, rows, paint)", keystroke);
    print("clearing the search (grouped view back, paint)", clearing);
    print("opening every section (bodies built, paint)", openAll);
    print("grouped view scroll step (600 px, paint)", scrolling);

    delete nav;
    wait(db.close());
    return 0;
}
