// Times the device check page on a shop whose eight devices are all set up: the pole display, the
// scale (answering each request at once) and the drawer on pseudo-terminals, two monitors from a
// runner played in-process, a backup folder holding one backup, and the two printers on the CUPS
// test scheduler when it runs (scripts/test-printers.sh run), else printers that are not
// installed. Per run, a fresh page pushed on a navigator at 1280 x 720:
//   - from its making until its rows have painted, and until Check all has started;
//   - the UI thread's longest pause (a 2 ms tick) from the start of Check all until every result
//     is shown, and the time until then.
// Beside them, in the same rounds and taking turns at going first: an empty page with the same app
// bar pushed and painted, and the idle event loop's longest pause over the same span.
// Usage: hw_check_page_bench [runs] (default 30). Runs offscreen.
#include "quv_ui/src/fx.h"
#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/hardware/hardware_check_page.h"
#include "tavlo/ui/hardware/hw_device_card.h"
#include "tavlo/ui/hardware/hw_state_chip.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_probe.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_scale.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavlo;

namespace {

using tavlo::tools::BenchPty;
using tavlo::tools::BenchScreen;
using tavlo::tools::msSince;
using tavlo::tools::printRow;
using tavlo::tools::UiGapMeter;
using tavlo::tools::wait;

// Every result in and shown on its card (the page shows results that come together at once).
bool allIn(const HardwareCheckPage& page)
{
    if (page._running)
        return false;
    return std::none_of(page._devices.begin(), page._devices.end(), [&](HwDevice d) {
        return page._result(d).state == HwState::checking || page.card(d)->chip()->state() != page._shown(d);
    });
}

struct PageRun {
    double painted = 0;
    double started = 0;
    double pause = 0;
    double allIn = 0;
    int failed = 0;
};

PageRun pageRun(BenchScreen& screen)
{
    RealHwProbe::resetPortCache();
    PageRun run;
    QElapsedTimer t;
    t.start();
    auto* page = new HardwareCheckPage(LockLevel::admin, screen.nav);
    screen.nav->push(page);
    screen.root.repaint();
    run.painted = msSince(t);
    while (!page->_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    run.started = msSince(t);
    UiGapMeter gaps;
    gaps.start();
    QElapsedTimer checks;
    checks.start();
    while (!allIn(*page))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    screen.root.repaint();
    run.pause = gaps.stop();
    run.allIn = msSince(checks);
    for (HwDevice d : page->_devices) {
        if (page->_result(d).state == HwState::fail)
            ++run.failed;
    }
    screen.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

// The floor of the open: a page with the same app bar and nothing else, pushed and painted.
double emptyPageFloor(BenchScreen& screen)
{
    QElapsedTimer t;
    t.start();
    auto* page = new QWidget(screen.nav);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new quv::QuvAppBar(QStringLiteral("Device check")));
    column->addStretch(1);
    screen.nav->push(page);
    screen.root.repaint();
    const double ms = msSince(t);
    screen.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

double idleFloor(int ms)
{
    UiGapMeter gaps;
    gaps.start();
    QEventLoop loop;
    QTimer::singleShot(std::max(ms, 20), &loop, &QEventLoop::quit);
    loop.exec();
    return gaps.stop();
}

} // namespace

int main(int argc, char** argv)
{
    tavlo::tools::prepareBenchProcess();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString a4 = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");

    tavlo::tools::BenchSupport work;
    Diag::initAt(work.path());
    std::shared_ptr<Settings> settings = work.sharedSettings();
    settings->setLocale(QStringLiteral("ar"));
    std::unique_ptr<db::AppDatabase> database = db::AppDatabase::open();
    wait(db::probeOpen(*database));
    quv::tavloTheme().applyTo(app);

    BenchPty polePty;
    BenchPty scalePty;
    BenchPty drawerPty;
    if (!polePty.opened() || !scalePty.opened() || !drawerPty.opened()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    tools::BenchProbe probe({ polePty.path, scalePty.path, drawerPty.path });
    HwProbeOverride useProbe(probe);
    std::jthread scale(tools::answerScale, scalePty.master);

    const QString folder = QDir(work.path()).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    {
        QFile backup(QDir(folder).filePath(QStringLiteral("tavlo-backup-20250101-0900.sqlite")));
        if (backup.open(QIODevice::WriteOnly))
            backup.write("backup");
    }
    const bool cups = !raw.isEmpty() && !a4.isEmpty();
    settings->setReceiptPrinter(
        cups ? raw : QStringLiteral("Receipt 80"), cups ? raw : QStringLiteral("Receipt 80"));
    settings->setA4Printer(cups ? a4 : QStringLiteral("Office A4"), cups ? a4 : QStringLiteral("Office A4"));
    settings->setCustDispEnabled(true);
    settings->setPoleEnabled(true);
    settings->setPolePort(polePty.path);
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(scalePty.path);
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(drawerPty.path);
    settings->setBackupDir(folder);
    settings->recordBackup(true);

    BenchScreen screen(*database, *settings);
    auto ends = MessageChannel::pair(CustDisplay::channelName());
    const QVariantList monitors {
        QVariantMap { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY1") },
            { QStringLiteral("name"), QStringLiteral("Main") }, { QStringLiteral("width"), 1920 },
            { QStringLiteral("height"), 1080 }, { QStringLiteral("primary"), true } },
        QVariantMap { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY2") },
            { QStringLiteral("name"), QStringLiteral("Side") }, { QStringLiteral("width"), 800 },
            { QStringLiteral("height"), 600 }, { QStringLiteral("primary"), false } },
    };
    ends.second->setHandler([&](const QString& method, const QVariant&) {
        return method == QStringLiteral("screens") ? ChannelReply::of(monitors) : ChannelReply::of();
    });
    AppScope::of(&screen.root).devices().setCustDisplay(std::make_unique<CustDisplay>(ends.first));

    std::vector<double> painted, started, pause, allInMs, emptyFloor, idle;
    // One unmeasured run: the first spooler connection, thread starts and fonts.
    const PageRun first = pageRun(screen);
    (void)emptyPageFloor(screen);
    // The two sides take turns at going first.
    tavlo::tools::takeTurns(
        runs,
        [&] {
            const PageRun run = pageRun(screen);
            painted.push_back(run.painted);
            started.push_back(run.started);
            pause.push_back(run.pause);
            allInMs.push_back(run.allIn);
        },
        [&] {
            emptyFloor.push_back(emptyPageFloor(screen));
            idle.push_back(idleFloor(int(first.allIn)));
        },
        tavlo::tools::GoesFirst::program,
        [&] {
            polePty.drain();
            drawerPty.drain();
        });

    std::printf("device check page, 8 devices (%s), %d runs, 1280 x 720, Arabic; %d rows failing\n",
        cups ? "printers on the CUPS test queues" : "printers not installed", runs, first.failed);
    printRow("made until its rows have painted", painted);
    printRow("made until Check all has started", started);
    printRow("floor: an empty page with its app bar, painted", emptyFloor);
    printRow("longest UI-thread pause while the results come", pause);
    printRow("floor: idle event loop, longest pause", idle);
    printRow("Check all until every result is shown", allInMs);
    std::sort(started.begin(), started.end());
    std::sort(pause.begin(), pause.end());
    std::printf("  worst open %.2f ms (limit 150), worst pause %.2f ms (limit 16): %s\n", started.back(),
        pause.back(), started.back() <= 150 && pause.back() <= 16 ? "within" : "OVER");
    return 0;
}
