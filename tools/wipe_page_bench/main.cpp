// The bulk delete of the year's sales as the shop keeper runs it, from its page: the delete asked,
// confirmed in its question, its undo point taken, the sales removed and re-costed, and the page's
// counts read again. Times it from the press of the question's delete button until the page is
// idle with the new counts, and gives the longest the UI thread went without handling events
// meanwhile (a 2 ms tick counts the gaps). Beside it, in the same round, the floors of the pause:
// the longest gap of the same tick over an idle stretch of the same page, and the longest of ten
// whole repaints of its window (the UI thread's one task while the delete runs is to paint the
// busy bar's frames). Each run starts from a fresh copy of a costed year (report_gen's file:
// 100,000 invoices, about 1,000,000 moves); the page's own delete is wipe_bench's wipe(sales)
// inside the undo point.
//
//   wipe_page_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 5)
//
// Run report_gen first; the file is only read. Runs offscreen.
#include "tavlo/core/local_zone.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/wipe/wipe_types.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/bulk_delete/delete_transactions_page.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

double wipePageMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool wipePageCopy(const QString& from, const QString& to)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(to + suffix);
    return QFile::copy(from, to);
}

// Shows the page's dialogs as the program does, without a nested loop, and keeps them to answer.
class KeptDialogsHost : public UiHost {
public:
    void showDialog(QDialog* dialog) override
    {
        dialogs.append(dialog);
        dialog->show();
    }
    void snack(const QString& text) override { snacks.append(text); }

    QList<QPointer<QDialog>> dialogs;
    QStringList snacks;
};

// Counts the longest gap between the ticks of a 2 ms timer while it runs.
class GapWatch {
public:
    GapWatch()
    {
        _tick.setInterval(2);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            _longest = std::max(_longest, wipePageMs(_since));
            _since.restart();
        });
    }
    void start()
    {
        _longest = 0;
        _since.start();
        _tick.start();
    }
    double stop()
    {
        _tick.stop();
        return std::max(_longest, wipePageMs(_since));
    }

private:
    QTimer _tick;
    QElapsedTimer _since;
    double _longest = 0;
};

template <typename F> void spinUntil(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct PageRun {
    double ms = 0;
    double gap = 0;
    double idleGap = 0;
    // The longest of a few whole repaints of the page's window: what one frame costs, since the
    // UI thread's work while the delete runs is painting the page's busy bar.
    double repaint = 0;
    qint64 salesLeft = -1;
};

// One delete of the sales from the page over `file`, the undo point in `support`.
PageRun deleteFromPage(const QString& file, Settings& settings)
{
    PageRun run;
    AppDatabase db(file);
    wait(db.counts()); // opened, as the page finds it
    QWidget root;
    root.resize(1280, 720);
    auto* scope = new AppScope(&db, &settings, &root);
    KeptDialogsHost host;
    scope->setHost(&host);
    auto* nav = new Navigator(new QWidget, &root);
    nav->resize(root.size());
    scope->setNavigator(nav);
    root.show();
    auto* page = new DeleteTransactionsPage(nav);
    nav->push(page);
    spinUntil([&] { return page->counts().has_value(); });
    root.repaint();

    // The floor: the same tick over an idle stretch of the page, as long as a short delete.
    GapWatch watch;
    QElapsedTimer t;
    t.start();
    watch.start();
    spinUntil([&] { return wipePageMs(t) >= 500; });
    run.idleGap = watch.stop();
    for (int i = 0; i < 10; ++i) {
        t.start();
        root.repaint();
        run.repaint = std::max(run.repaint, wipePageMs(t));
    }

    page->_delete(WipeKind::sales);
    spinUntil([&] { return !host.dialogs.isEmpty() && host.dialogs.last(); });
    auto* ok = host.dialogs.last()->findChild<QAbstractButton*>(QStringLiteral("okButton"));
    if (!ok) {
        std::fprintf(stderr, "wipe_page_bench: the question has no delete button\n");
        std::exit(1);
    }
    t.start();
    watch.start();
    ok->click();
    spinUntil([&] { return page->busy(); });
    spinUntil([&] { return !page->busy() && page->counts() && page->counts()->sales == 0; });
    root.repaint();
    run.ms = wipePageMs(t);
    run.gap = watch.stop();
    run.salesLeft = page->counts()->sales;
    delete nav;
    wait(db.close());
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::pinLocalZone(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each run shows as it ends
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString year
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = std::max(1, args.size() > 2 ? args[2].toInt() : 5);
    if (!QFile::exists(year)) {
        std::fprintf(stderr, "%s is missing: run report_gen first\n", qPrintable(year));
        return 1;
    }
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.sqlite"));
    const QString work = dir.filePath(QStringLiteral("work.sqlite"));
    AppDirs::setSupportDir(dir.filePath(QStringLiteral("support")));
    QDir().mkpath(dir.filePath(QStringLiteral("support")));
    const QString undoFolder = dir.filePath(QStringLiteral("undo"));
    QDir().mkpath(undoFolder);
    DeleteUndo::folder = [undoFolder] { return undoFolder; };
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());

    // The year as a shop has it: opened by the program once and costed.
    QElapsedTimer t;
    t.start();
    if (!wipePageCopy(year, base))
        return 1;
    {
        AppDatabase db(base);
        wait(db.posting().fifoRecost());
        wait(db.close());
    }
    std::printf("base: costed in %.1f s\n", t.elapsed() / 1000.0);

    std::vector<double> ms, gaps, idle, frames;
    for (int run = 1; run <= runs; ++run) {
        if (!wipePageCopy(base, work))
            return 1;
        const PageRun r = deleteFromPage(work, *settings);
        ms.push_back(r.ms);
        gaps.push_back(r.gap);
        idle.push_back(r.idleGap);
        frames.push_back(r.repaint);
        std::printf("run %d: delete of the sales from its page %.1f ms, longest UI pause %.1f ms "
                    "(idle page %.1f ms, a whole repaint %.1f ms); sales left %lld\n",
            run, r.ms, r.gap, r.idleGap, r.repaint, r.salesLeft);
        QFile::remove(undoFolder + QLatin1Char('/') + DeleteUndo::fileName());
    }
    std::printf("%d runs:\n", runs);
    tools::printRow("delete of the sales from its page, to idle", ms);
    tools::printRow("longest UI-thread pause meanwhile", gaps);
    tools::printRow("  floor: longest pause over the idle page", idle);
    tools::printRow("  floor: longest whole repaint of the page", frames);
    return 0;
}
