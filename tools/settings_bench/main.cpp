// Times the settings page on a big shop: the generated year of report_gen. For each run a fresh
// page is built on a database opened anew: the time until it is laid out and painted, and the time
// until its reads (units, stores, delivery methods, on the database worker) have come back and
// the first sections are painted with them. Then a keystroke in the shop-name field: the key
// event, the store of the setting with its notice to every section, and the repaint, all on the
// UI thread.
//
//   settings_bench [file] [runs] [keys]   (defaults: report_gen.sqlite in the temporary folder, 7, 200)
//
// Run report_gen first to make the file. Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/settings/shop_section.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_support.h"
#include "tools/support/thread_clock.h"
#include "tools/support/wait_future.h"

#include "tools/support/timing_rows.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tavlo;
using namespace tavlo::db;

namespace {

using tavlo::tools::msSince;
using tavlo::tools::wait;

using tavlo::tools::threadMs;

using tavlo::tools::printRow;

void typeKey(QWidget* field, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file
        = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("report_gen.sqlite"));
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 7;
    const int keys = args.size() > 3 ? std::max(1, args[3].toInt()) : 200;
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "settings_bench: %s is missing; run report_gen first\n", qPrintable(file));
        return 2;
    }
    tavlo::tools::BenchSupport support;
    std::shared_ptr<Settings> settings = support.sharedSettings();
    settings->setLocale(QStringLiteral("ar"));
    // The first sections open, as a shop that uses them leaves them.
    for (const char* key : { "shop", "theme", "lists", "stores", "delivery" })
        wait(settings->setFoldOpen(QStringLiteral("settings.") + QString::fromLatin1(key), true));
    FoldSection::setAnimationMs(0);
    quv::tavloTheme().applyTo(app);

    std::vector<double> painted, filled, keystroke, keystrokeCpu;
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
        auto* page = new SettingsPage(LockLevel::admin, &root);
        auto* nav = new Navigator(page, &root);
        nav->resize(root.size());
        nav->show();
        root.repaint();
        painted.push_back(msSince(t));
        while (!page->units() || !page->stores() || !page->deliveries())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        root.repaint();
        filled.push_back(msSince(t));
        if (run == 0) {
            std::printf("settings page: %d widgets, %zu units, %zu stores, %zu delivery methods\n",
                int(page->findChildren<QWidget*>().size()), page->units()->size(), page->stores()->size(),
                page->deliveries()->size());
        }

        QLineEdit* shop = page->findChild<ShopSection*>()->shopField();
        shop->setFocus();
        QCoreApplication::processEvents();
        for (int k = 0; k < keys; ++k) {
            QElapsedTimer one;
            one.start();
            const double cpu = threadMs();
            typeKey(shop, QChar(u'a' + k % 26));
            shop->repaint();
            page->repaint();
            keystrokeCpu.push_back(threadMs() - cpu);
            keystroke.push_back(msSince(one));
            if (shop->text().size() > 60)
                shop->clear();
        }
        if (settings->shopName() != shop->text())
            std::fprintf(stderr, "settings_bench: the shop name was not stored as typed\n");
        delete nav;
        wait(db.close());
    }
    std::printf("settings page on %s, %d runs (each a fresh open), %d keystrokes each:\n",
        qPrintable(QFileInfo(file).fileName()), runs, keys);
    printRow("laid out and painted", painted);
    printRow("reads back and painted (from the start)", filled);
    printRow("keystroke in the shop name: stored and repainted", keystroke);
    printRow("the same keystroke, UI thread's processor time", keystrokeCpu);
    return 0;
}
