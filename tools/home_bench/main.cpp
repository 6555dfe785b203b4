// Times home on a big shop: the generated year of report_gen (100,000 invoices, 1,000,000 lines).
// For each run a fresh home is built on a database opened anew: the time until its tiles are laid
// out and painted, the time until the today card shows its figures, and the longest the UI thread
// went without handling its events meanwhile (a 2 ms tick counts the gaps); beside the first, its
// floor in the same run: a bare page of the same size with one label of the shop's name, laid out
// and painted. Then the queries alone on the worker: today's figures and the daily summary of
// today and of the whole year.
//
//   home_bench [file] [runs]   (defaults: report_gen.sqlite in the temporary folder, 7)
//
// Run report_gen first to make the file. Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/report_types.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/dashboard/dashboard_page.h"
#include "tavlo/ui/dashboard/today_card.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/wait_future.h"

#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::wait;

double msOf(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> tiles, bare, today, stall;
};

using tavlo::tools::printRow;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 7;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "home_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    QTemporaryDir support;
    AppDirs::setSupportDir(support.path());
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());
    settings->setLocale(QStringLiteral("ar"));
    quv::tavloTheme().applyTo(app);

    Figures f;
    for (int run = 0; run < runs; ++run) {
        AppDatabase db(file);
        wait(probeOpen(db));
        QWidget root;
        root.resize(1280, 720);
        new AppScope(&db, settings.get(), &root);
        root.show();
        QCoreApplication::processEvents();

        // The UI thread's longest gap between two ticks while home comes up.
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer tick;
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, msOf(sinceTick));
            sinceTick.restart();
        });

        QElapsedTimer t;
        t.start();
        auto* home = new DashboardPage(&root);
        auto* nav = new Navigator(home, &root);
        nav->resize(root.size());
        nav->show();
        root.repaint();
        const double tiles = msOf(t);
        const int tileCount = int(home->findChildren<QWidget*>().size());
        sinceTick.start();
        tick.start();
        while (!home->todayCard()->summary() || home->todayCard()->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double today = msOf(t);
        tick.stop();
        longest = std::max(longest, msOf(sinceTick));
        if (run == 0)
            std::printf("home: %d widgets, today %s, sales %lld\n", tileCount,
                qPrintable(
                    TodayCard::amountText(home->todayCard()->summary()->netSales, QStringLiteral("ل.س"))),
                home->todayCard()->summary()->saleCount);
        f.tiles.push_back(tiles);
        f.today.push_back(today);
        f.stall.push_back(longest);
        delete nav;

        // The floor: what any first page costs, painted into the same window.
        t.restart();
        auto* bare = new QWidget(&root);
        auto* column = new QVBoxLayout(bare);
        column->addWidget(new QLabel(QStringLiteral("بقالة الحي"), bare));
        bare->resize(root.size());
        bare->show();
        root.repaint();
        f.bare.push_back(msOf(t));
        delete bare;
        wait(db.close());
    }
    std::printf("home on %s, %d runs (each a fresh open):\n", qPrintable(QFileInfo(file).fileName()), runs);
    printRow("tiles laid out and painted", f.tiles);
    printRow("  floor: a bare page with one label, painted", f.bare);
    printRow("today card filled (from the start of home)", f.today);
    printRow("longest UI-thread gap while it filled", f.stall);

    // The queries alone, on one open database (warm after the first).
    AppDatabase db(file);
    wait(probeOpen(db));
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<double> todayMs, dayMs, yearMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        wait(db.reports().today(now));
        todayMs.push_back(msOf(t));
        t.restart();
        // Another day each run: the answer memo keeps a period it was asked before.
        const QDateTime day = now.addDays(-run);
        wait(db.reports().summary(day, day));
        dayMs.push_back(msOf(t));
        t.restart();
        wait(db.reports().summary(now.addYears(-1).addDays(-run), now));
        yearMs.push_back(msOf(t));
    }
    std::printf("queries on the worker:\n");
    printRow("today's figures (ReportsDb::today)", todayMs);
    printRow("daily summary of one day", dayMs);
    printRow("daily summary of the whole year", yearMs);
    wait(db.close());
    return 0;
}
