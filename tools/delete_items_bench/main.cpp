// Times the page that deletes chosen items over a shop of many items: opening it (from the push to
// the first painted list, the item list, every item's uses and the groups read each time) and one
// search keystroke (the field's change, the filter, the new rows and one paint). Beside each, its
// floor in the same run: the three reads awaited alone, and one pass of the same lowered keys
// looking for the typed text. Usage: delete_items_bench [items] [rounds] (defaults 100000 and
// 20). Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/schema/mat_categories_table.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/bulk_delete/delete_items_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/shop_items.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>

#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::wait;

template <typename F> void spinUntil(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// `count` items over 40 groups, every seventh without one; every fifth has an opening quantity,
// so it is in use and listed apart.
void fill(AppDatabase& db, int count)
{
    std::vector<qint64> ids;
    for (int g = 1; g <= 40; ++g) {
        MatCategoriesCompanion row;
        row.aNa = QStringLiteral("مجموعة %1").arg(g);
        ids.push_back(wait(db.catalogue().saveGroup(row)));
    }
    tools::ShopItems items;
    items.count = count;
    items.balance = [](int i) { return i % 5 == 0 ? 3.0 : 0.0; };
    items.group = [ids](int i) { return i % 7 == 0 ? SqlValue() : SqlValue(ids[size_t(i) % ids.size()]); };
    tools::fillItems(db, items);
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: delete_items_bench [items] [rounds]\n");
        return 2;
    }
    tavlo::tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::shared_ptr<Settings> settings = support.sharedSettings();
    AppDatabase db(support.filePath(QStringLiteral("bench.sqlite")));

    QElapsedTimer t;
    t.start();
    fill(db, count);
    std::printf("filled %d items in %.0f ms\n", count, msSince(t));

    QWidget root;
    root.resize(1024, 768);
    auto* scope = new AppScope(&db, settings.get(), &root);
    WidgetUiHost host;
    scope->setHost(&host);
    auto* nav = new Navigator(new QWidget, &root);
    nav->resize(root.size());
    scope->setNavigator(nav);
    root.show();

    std::vector<double> opening, openingFloor, keystroke, keystrokeFloor;
    const auto openPage = [&] {
        t.restart();
        auto* p = new DeleteItemsPage(nav);
        nav->push(p);
        spinUntil([&] { return !p->loading(); });
        p->repaint();
        opening.push_back(msSince(t));
        nav->pop();
        QCoreApplication::processEvents();
    };
    const auto readFloor = [&] {
        t.restart();
        const ItemList items = wait(db.catalogue().catalog());
        const ItemUses uses = wait(db.catalogue().itemUses());
        const std::vector<ItemGroup> groups = wait(db.catalogue().groupsList());
        openingFloor.push_back(msSince(t));
        if (!items || items->empty() || uses.empty() || groups.empty())
            std::fprintf(stderr, "the floor read nothing\n");
    };
    // The two sides take turns at going first.
    tools::takeTurns(rounds, openPage, readFloor, tools::GoesFirst::floor);

    auto* page = new DeleteItemsPage(nav);
    nav->push(page);
    spinUntil([&] { return !page->loading(); });
    QCoreApplication::processEvents();
    std::vector<QString> keys;
    keys.reserve(page->items()->size());
    for (const ItemView& item : *page->items())
        keys.push_back((item.mat.aNa + QChar(0x1F) + item.mat.eNa + QChar(0x1F) + item.mat.code).toLower());

    const QStringList words = { QStringLiteral("صنف رقم 4711"), QStringLiteral("item 9"),
        QStringLiteral("620000012"), QStringLiteral("رقم 99"), QStringLiteral("zz") };
    qint64 found = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& word : words) {
            for (int n = 1; n <= word.size(); ++n) {
                const QString typed = word.left(n);
                t.restart();
                page->searchField()->setText(typed);
                page->list()->repaint();
                keystroke.push_back(msSince(t));
                t.restart();
                const QString wanted = typed.trimmed().toLower();
                for (const QString& key : keys)
                    found += key.contains(wanted) ? 1 : 0;
                keystrokeFloor.push_back(msSince(t));
            }
            page->searchField()->clear();
        }
    }
    std::printf("delete-items page over %d items, %d rounds (%lld matches in the floor)\n", count, rounds,
        static_cast<long long>(found));
    tools::printRow("open, to the first painted list", opening);
    tools::printRow("  floor: item list, uses and groups read alone", openingFloor);
    tools::printRow("a search keystroke, to the painted list", keystroke);
    tools::printRow("  floor: one pass of the lowered keys", keystrokeFloor);
    return 0;
}
