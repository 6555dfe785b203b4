// Times the item tile panel's search over a catalogue of many items, keystroke by keystroke: the
// handling of the keystroke itself (the field's change, the debounce restart) and the applied
// search (the filter over the catalogue, the grid's new list and one paint of the visible
// tiles). Usage: tile_bench [items] [rounds] (defaults 100000 and 10). Runs offscreen.
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/shell_timers.h"
#include "tavlo/ui/tiles/item_tile_grid.h"
#include "tavlo/ui/tiles/item_tile_panel.h"
#include "tavlo/ui/tiles/tile_filter.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/shop_items.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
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

// Timers that fire when the bench says so: the 200 ms debounce is not part of the figures.
class BenchTimers : public ShellTimers {
public:
    Id start(int, QObject* context, std::function<void()> fn) override
    {
        _pending[++_next] = { QPointer<QObject>(context), std::move(fn) };
        return _next;
    }
    void cancel(Id id) override { _pending.erase(id); }
    void fireAll()
    {
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto& [id, timer] : pending) {
            if (timer.first)
                timer.second();
        }
    }

private:
    Id _next = 0;
    std::map<Id, std::pair<QPointer<QObject>, std::function<void()>>> _pending;
};

void fill(AppDatabase& db, int count)
{
    tools::ShopItems items;
    items.count = count;
    items.balance = [](int i) { return double(i % 13); };
    items.group = [](int i) { return i % 3 == 0 ? SqlValue() : SqlValue(qint64(i % 40)); };
    items.price1 = 1.5;
    tools::fillItems(db, items);
}

void print(const char* what, const tools::Figures& figures)
{
    if (!figures.empty())
        std::printf("%-44s n=%4zu  median %8.3f ms  p95 %8.3f ms  worst %8.3f ms\n", what, figures.count(),
            figures.median(), figures.percentile(95), figures.worst());
}

} // namespace

int main(int argc, char** argv)
{
    tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: tile_bench [items] [rounds]\n");
        return 2;
    }
    tools::BenchSupport support;
    if (!support.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    AppDatabase db(support.filePath(QStringLiteral("bench.sqlite")));
    BenchTimers timers;
    ShellTimers::setCurrent(&timers);

    QElapsedTimer t;
    t.start();
    fill(db, count);
    std::printf("filled %d items in %.0f ms\n", count, msSince(t));

    QWidget root;
    root.resize(1024, 768);
    new AppScope(&db, &support.settings(), &root);
    TileInputs inputs;
    inputs.qtyOf = [](const ItemView&) { return 0.0; };
    inputs.priceOf = [](const ItemView& v) { return v.price.price1; };
    inputs.stockOf = [](const ItemView& v) { return std::optional<double>(v.stock); };
    inputs.takesOut = true;
    auto* panel = new ItemTilePanel(std::move(inputs), &root);
    panel->resize(root.size());
    int answers = 0;
    QObject::connect(panel->grid()->model(), &QAbstractItemModel::modelReset, panel, [&] { ++answers; });

    t.restart();
    root.show();
    spinUntil([&] { return panel->hasAnswer() && panel->shownCount() == count; });
    std::printf("first catalogue on the grid in %.0f ms\n", msSince(t));

    // The first search builds the catalogue's search keys once.
    panel->searchField()->setText(QStringLiteral("x"));
    t.restart();
    int before = answers;
    timers.fireAll();
    spinUntil([&] { return answers > before; });
    std::printf("first search (builds the search keys) %.1f ms\n", msSince(t));
    panel->searchField()->clear();
    spinUntil([&] { return panel->hasAnswer() && panel->shownCount() == count; });

    const QStringList words = { QStringLiteral("صنف رقم 4711"), QStringLiteral("item 9"),
        QStringLiteral("620000012"), QStringLiteral("رقم 99"), QStringLiteral("zz") };
    Figures keystroke, applied, filterOnly, copyingFilter, clearing;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& word : words) {
            for (int n = 1; n <= word.size(); ++n) {
                const QString text = word.left(n);
                t.restart();
                panel->searchField()->setText(text);
                keystroke.add(msSince(t));

                // The debounce has passed: the search applies, the grid takes the list and paints.
                // A trailing space leaves the search as it was: no new list comes.
                before = answers;
                const QString key = panel->itemsKey();
                t.restart();
                timers.fireAll();
                if (panel->itemsKey() != key)
                    spinUntil([&] { return answers > before; });
                panel->grid()->viewport()->repaint();
                applied.add(msSince(t));
            }
            t.restart();
            panel->searchField()->clear();
            spinUntil([&] { return panel->hasAnswer() && panel->shownCount() == count; });
            panel->grid()->viewport()->repaint();
            clearing.add(msSince(t));
        }
    }
    // The panel's filter alone (on its worker in the panel), and for comparison the catalogue's
    // own filter, which copies every kept item.
    const ItemList catalogue = wait(db.catalogue().catalog());
    const TileFilter::Keys keys = TileFilter::keysOf(*catalogue);
    for (int round = 0; round < rounds; ++round) {
        for (const QString& word : words) {
            for (int n = 1; n <= word.size(); ++n) {
                t.restart();
                const TileMatches matches = TileFilter::match(catalogue, keys, word.left(n), 0);
                filterOnly.add(msSince(t));
                t.restart();
                const ItemList kept = db.catalogue().filterItems(catalogue, word.left(n), 0);
                copyingFilter.add(msSince(t));
                (void)matches;
                (void)kept;
            }
        }
    }

    std::printf("\n%d items, %d rounds of %lld words typed one keystroke at a time\n", count, rounds,
        static_cast<long long>(words.size()));
    print("keystroke (field change, debounce restart)", keystroke);
    print("applied search (filter, new list, paint)", applied);
    print("clearing the field (all items, paint)", clearing);
    print("panel filter alone (positions, worker)", filterOnly);
    print("catalogue filterItems alone (copies)", copyingFilter);

    delete panel;
    ShellTimers::setCurrent(nullptr);
    wait(db.close());
    return 0;
}
