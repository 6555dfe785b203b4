// Times the stock count on a full store: 20,000 goods items with stock, all of them counted.
// For each run, on a fresh page: the first load until the rows show, a search that filters the
// rows and its clearing (back to the grouped rows), `_diffs` over every entry, and the posting of
// every item with a difference (from the confirmation to the closed page: the settlement, its
// 20,000 moves and the re-costing). Beside the posting, the floor: the same number of rows
// inserted into tblMatMoves by one prepared statement in one transaction (rolled back).
//
//   count_bench [items] [runs]   (defaults: 20000, 5)
//
// Runs offscreen on a database made in a temporary folder.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/stock_count/stock_count_page.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

// Takes the samples by value and moves that copy into the figures, so the vectors in `main` are
// left as they were.
void countBenchRow(const char* what, std::vector<double> values)
{
    const tools::Figures figures(std::move(values));
    std::printf("  %-44s median %9.2f ms   worst %9.2f ms\n", what, figures.median(), figures.worst());
}

// Drives the page's asynchronous work from this thread: each pass handles pending events for about
// 5 ms at most, then asks `done` again. There is no time limit, so `done` must be something those
// events make true.
void countBenchSpin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Accepts every dialog at once (the posting's confirmation).
class CountBenchHost : public UiHost {
public:
    void showDialog(QDialog* dialog) override
    {
        // The zero timer accepts the dialog only once control is back in the event loop, after
        // `showDialog` has returned. The dialog is the timer's context, so nothing runs if it is
        // destroyed first. The clock starts before `accept()`, which puts all the work set off by
        // accepting into the posting figure.
        QTimer::singleShot(0, dialog, [dialog] {
            accepted.start();
            dialog->accept();
        });
    }
    void snack(const QString&) override { }
    // Shared by the class so that `main` can read it; each accepted dialog restarts it, so it
    // counts from the latest one.
    static inline QElapsedTimer accepted;
};

// Fills the store in a single transaction and waits for it: 20 categories, one settlement dated 30
// days back, and for each item a price row and one incoming move that gives it stock.
void countBenchFill(AppDatabase& database, int items, qint64 store)
{
    wait(database.transaction([=](DbContext& c) {
        for (int g = 0; g < 20; ++g) {
            c.execute(QStringLiteral("INSERT INTO tblMatCategory (GUID, ANa, Ord) VALUES (?, ?, ?)"),
                { newGuid(), QStringLiteral("مجموعة %1").arg(g), g }, { QStringLiteral("tblMatCategory") });
        }
        const QString doc = newGuid();
        const QDateTime at = QDateTime::currentDateTime().addDays(-30);
        c.execute(QStringLiteral("INSERT INTO tblMatSettlement (Guid, SNum, SDate, SDoc, SetKind, Wid) "
                                 "VALUES (?, 1, ?, '', 0, ?)"),
            { doc, at, store }, { QStringLiteral("tblMatSettlement") });
        for (int i = 0; i < items; ++i) {
            // The offset spreads the items evenly over the categories: item 23 takes offset 3, the
            // fourth category by CATID. The number in the name is padded to five digits, which the
            // search in `main` depends on.
            const qint64 mid = c.insert(
                QStringLiteral("INSERT INTO tblMats (GUID, ANa, Code, CATID) VALUES (?, ?, ?, "
                               "(SELECT CATID FROM tblMatCategory ORDER BY CATID LIMIT 1 OFFSET ?))"),
                { newGuid(), QStringLiteral("صنف %1").arg(i, 5, 10, QChar(u'0')),
                    QString::number(6280000000000LL + i), i % 20 },
                { QStringLiteral("tblMats") });
            c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3) VALUES (?, ?, ?)"),
                { mid, 10.0 + i % 50, 15.0 + i % 50 }, { QStringLiteral("tblMatPrices") });
            // Quantities run from 10 to 16, so no item starts without stock: item 23 gets 10 + 23
            // % 7 = 12 at a price of 33, the same Price1 as in its price row.
            c.execute(
                QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, "
                               "Price1, Mode, WID) VALUES (?, ?, 120, ?, ?, ?, ?, ?, 1, ?)"),
                { newGuid(), doc, mid, i, at, 10.0 + i % 7, 10.0 + i % 50, store },
                { QStringLiteral("tblMatMoves") });
        }
        return 0;
    }));
}

// One prepared insert per move, in one transaction that is rolled back.
double countBenchFloor(AppDatabase& database, int rows, qint64 store)
{
    return wait(database.run([=](DbContext& c) {
        sqlite3* h = c.handle();
        QElapsedTimer t;
        t.start();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
            "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Ord, Vdate, Quant, Price1, Mode, "
            "BookQty, "
            "CountQty, WID) VALUES (?, ?, 122, ?, ?, ?, 1, 10, -1, ?, ?, ?)",
            -1, &st, nullptr);
        const QByteArray doc = newGuid().toUtf8();
        const QByteArray at = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
        for (int i = 0; i < rows; ++i) {
            const QByteArray line = newGuid().toUtf8();
            // `line` dies at the end of each pass while the binding stays on the statement, so
            // SQLite must take its own copy. `doc` and `at` outlive the statement and are bound
            // without one.
            sqlite3_bind_text(st, 1, line.constData(), int(line.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, doc.constData(), int(doc.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 3, i + 1);
            sqlite3_bind_int64(st, 4, i);
            sqlite3_bind_text(st, 5, at.constData(), int(at.size()), SQLITE_STATIC);
            // Booked 10 and counted 9, which agrees with the quantity of 1 and the mode of -1 in
            // the statement.
            sqlite3_bind_double(st, 6, 10);
            sqlite3_bind_double(st, 7, 9);
            sqlite3_bind_int64(st, 8, store);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Read before the rollback, so the floor holds the inserts and the making of their GUIDs,
        // but neither a commit nor the undoing.
        const double ms = tools::msSince(t);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return ms;
    }));
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0 and is raised to the minimum, so it gives 100 items,
    // not the default 20,000.
    const int items = args.size() > 1 ? std::max(100, args[1].toInt()) : 20000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    tavlo::tools::BenchSupport support;
    support.dressScreens(app);
    std::shared_ptr<Settings> settings = support.sharedSettings();

    std::vector<double> load, search, grouped, diffs, post, floor;
    for (int run = 0; run < runs; ++run) {
        // Each run has its own file, so no run meets the settlement posted by the one before.
        const QString file = QDir(support.path()).filePath(QStringLiteral("count%1.sqlite").arg(run));
        AppDatabase database(file);
        wait(probeOpen(database));
        const qint64 store = wait(database.stock().mainStoreId());
        countBenchFill(database, items, store);
        // Measured on the filled file before the page opens; the rollback leaves the stock as the
        // fill made it.
        floor.push_back(countBenchFloor(database, items, store));

        QWidget root;
        root.resize(1280, 720);
        auto* scope = new AppScope(&database, settings.get(), &root);
        CountBenchHost host;
        scope->setHost(&host);
        root.show();
        QCoreApplication::processEvents();

        QElapsedTimer t;
        t.start();
        auto* page = new StockCountPage(&root);
        page->resize(root.size());
        page->show();
        countBenchSpin([&] { return !page->loading() && !page->sections().empty(); });
        // `repaint()` paints at once instead of queueing, so the painting falls inside the
        // measured time.
        page->repaint();
        load.push_back(tools::msSince(t));
        if (int(page->state().items().size()) != items) {
            std::fprintf(
                stderr, "count_bench: %zu items listed, %d expected\n", page->state().items().size(), items);
            return 1;
        }
        // One less than the stock gives every item a difference: 12 in stock is entered as 11. The
        // check on `_diffs` and the size of the posting both rest on this.
        for (const ItemView& item : page->state().items())
            page->enterText(item.mat.mid, QString::number(item.stock - 1));

        t.restart();
        // With padded names this text occurs in items 10000 to 19999, half of the default store,
        // and in no name when there are 10,000 items or fewer.
        page->setSearch(QStringLiteral("صنف 1"));
        page->repaint();
        search.push_back(tools::msSince(t));
        t.restart();
        page->setSearch(QString());
        page->repaint();
        grouped.push_back(tools::msSince(t));

        // Five samples a run, so this row has 25 values by default where the others have 5.
        for (int i = 0; i < 5; ++i) {
            t.restart();
            const CountEntries found = page->_diffs();
            diffs.push_back(tools::msSince(t));
            if (int(found.size()) != items) {
                std::fprintf(stderr, "count_bench: %zu differences, %d expected\n", found.size(), items);
                return 1;
            }
        }

        page->_post();
        countBenchSpin([&] { return page->closed(); });
        // Counted from the host's acceptance of the dialog, not from the `_post()` call, so
        // preparing the confirmation is left out.
        post.push_back(tools::msSince(CountBenchHost::accepted));
        // Deleted by hand because `root` would otherwise keep the page alive until the end of the
        // pass, after the database has closed.
        delete page;
        wait(database.close());
    }
    // Reached only when every run passed its checks; a failed one ends the program with 1 and
    // prints no figures.
    std::printf("stock count, %d items, %d runs\n", items, runs);
    countBenchRow("first load until the rows show", load);
    countBenchRow("search filtering the rows", search);
    countBenchRow("search cleared (grouped rows)", grouped);
    countBenchRow("_diffs over every entry", diffs);
    countBenchRow("post (confirmation to closed page)", post);
    countBenchRow("floor: raw inserts of the moves", floor);
    return 0;
}
