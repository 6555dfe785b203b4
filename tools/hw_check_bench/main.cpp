// Times the device check of all eight devices, set up and present: the two printers on the CUPS
// test scheduler (run it under scripts/test-printers.sh), the pole display, the scale and the
// drawer on pseudo-terminals (the scale answers each request at once), two monitors from a runner
// played in-process and a backup folder holding one backup. Per run of `HwCheck::all`, full and
// quick: the time from the call until the stream closes, and the longest the UI thread went
// without turning its event loop. Beside them the floors of the same round: the raw work of a
// check done one step after another on one thread (listing the ports, opening and closing each
// terminal, one scale request and reply, the two spooler queries, the folder's write test and
// listing), and the idle event loop's longest turn. Program and floor take turns at going first.
// Usage: hw_check_bench [runs] (default 30).
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_check.h"
#include "tavlo/devices/hw_folder_probe.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/win_printers.h"
#include "tools/support/bench_figures.h"
#include "tools/support/bench_probe.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_scale.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavlo;

namespace {

using tavlo::tools::BenchPty;
using tavlo::tools::printRow;
using tavlo::tools::wait;
using BenchClock = std::chrono::steady_clock;

double millis(BenchClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The longest stretch between two turns of the event loop while it runs.
class LoopTurns {
public:
    LoopTurns()
    {
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const auto now = BenchClock::now();
            _worst = std::max(_worst, millis(now - _last));
            _last = now;
        });
    }
    void start()
    {
        _worst = 0;
        _last = BenchClock::now();
        _timer.start();
    }
    double stop()
    {
        _timer.stop();
        return std::max(_worst, millis(BenchClock::now() - _last));
    }

private:
    QTimer _timer;
    BenchClock::time_point _last;
    double _worst = 0;
};

struct Run {
    double totalMs = 0;
    double pauseMs = 0;
    int results = 0;
    int failed = 0;
};

Run runAll(const Settings& settings, bool quick, LoopTurns& turns)
{
    RealHwProbe::resetPortCache();
    Run run;
    turns.start();
    const auto start = BenchClock::now();
    const std::shared_ptr<HwCheckStream> stream = HwCheck::all(settings, HwCheck::devicesFor(), quick);
    const double callMs = millis(BenchClock::now() - start);
    QEventLoop loop;
    QObject::connect(stream.get(), &HwCheckStream::finished, &loop, &QEventLoop::quit);
    if (!stream->isFinished())
        loop.exec();
    run.totalMs = millis(BenchClock::now() - start);
    run.pauseMs = std::max(turns.stop(), callMs);
    for (const HwResult& result : stream->results()) {
        ++run.results;
        if (result.state == HwState::fail || result.state == HwState::warn) {
            ++run.failed;
            std::fprintf(stderr, "  %s\n", qPrintable(result.text()));
        }
    }
    return run;
}

// The raw work of one check, step after step on this thread.
double rawFloor(bool quick, const QStringList& terminals, const BenchPty& scalePty, const QString& raw,
    const QString& a4, const QString& folder)
{
    const auto start = BenchClock::now();
    (void)WinSerial::ports();
    if (!quick) {
        for (int i : { 0, 2 }) {
            WinSerial port = WinSerial::open(terminals[i], 9600);
            port.close();
        }
        WinSerial scale = WinSerial::open(terminals[1], 9600);
        scale.write("W\r");
        QByteArray got;
        while (!got.contains('\n')) {
            scale.waitReadable(20);
            got += scale.readAvailable();
        }
        scale.close();
        (void)scalePty;
    }
    (void)WinPrinters::querySync(raw);
    (void)WinPrinters::querySync(a4);
    (void)HwFolderProbe::probe(folder, !quick, QDateTime::currentMSecsSinceEpoch());
    return millis(BenchClock::now() - start);
}

double idleFloor(LoopTurns& turns, int ms)
{
    turns.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return turns.stop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString a4 = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");
    if (raw.isEmpty() || a4.isEmpty()) {
        std::fprintf(stderr, "run it under scripts/test-printers.sh run\n");
        return 1;
    }

    tavlo::tools::BenchPrefs work;
    std::shared_ptr<Settings> settings = work.sharedSettings();
    Diag::initAt(work.path());
    DeviceSet devices;

    auto ends = MessageChannel::pair(CustDisplay::channelName());
    const QVariantList screens {
        QVariantMap { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY1") },
            { QStringLiteral("name"), QStringLiteral("Main") }, { QStringLiteral("width"), 1920 },
            { QStringLiteral("height"), 1080 }, { QStringLiteral("primary"), true } },
        QVariantMap { { QStringLiteral("id"), QStringLiteral("\\\\.\\DISPLAY2") },
            { QStringLiteral("name"), QStringLiteral("Side") }, { QStringLiteral("width"), 800 },
            { QStringLiteral("height"), 600 }, { QStringLiteral("primary"), false } },
    };
    ends.second->setHandler([&](const QString& method, const QVariant&) {
        return method == QStringLiteral("screens") ? ChannelReply::of(screens) : ChannelReply::of();
    });
    devices.setCustDisplay(std::make_unique<CustDisplay>(ends.first));

    BenchPty polePty;
    BenchPty scalePty;
    BenchPty drawerPty;
    if (!polePty.opened() || !scalePty.opened() || !drawerPty.opened()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const QStringList terminals { polePty.path, scalePty.path, drawerPty.path };
    tools::BenchProbe probe(terminals);
    HwProbeOverride useProbe(probe);
    std::jthread scale(tools::answerScale, scalePty.master);

    const QString folder = QDir(work.path()).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    {
        QFile backup(QDir(folder).filePath(QStringLiteral("tavlo-backup-20250101-0900.sqlite")));
        backup.open(QIODevice::WriteOnly);
        backup.write("backup");
    }
    settings->setReceiptPrinter(raw, raw);
    settings->setA4Printer(a4, a4);
    settings->setCustDispEnabled(true);
    settings->setPoleEnabled(true);
    settings->setPolePort(polePty.path);
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(scalePty.path);
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(drawerPty.path);
    settings->setBackupDir(folder);

    LoopTurns turns;
    std::vector<double> fullTotal, fullPause, quickTotal, quickPause, fullFloor, quickFloor, idle;
    int bad = 0;
    // One of each, unmeasured: the first spooler connection and thread starts.
    runAll(*settings, false, turns);
    runAll(*settings, true, turns);
    // The two sides take turns at going first.
    tavlo::tools::takeTurns(
        runs,
        [&] {
            const Run full = runAll(*settings, false, turns);
            const Run quick = runAll(*settings, true, turns);
            fullTotal.push_back(full.totalMs);
            fullPause.push_back(full.pauseMs);
            quickTotal.push_back(quick.totalMs);
            quickPause.push_back(quick.pauseMs);
            bad += (full.results != 8 || full.failed != 0) + (quick.results != 8 || quick.failed != 0);
        },
        [&] {
            fullFloor.push_back(rawFloor(false, terminals, scalePty, raw, a4, folder));
            quickFloor.push_back(rawFloor(true, terminals, scalePty, raw, a4, folder));
            idle.push_back(idleFloor(turns, 50));
        },
        tavlo::tools::GoesFirst::program,
        [&] {
            polePty.drain();
            drawerPty.drain();
        });

    std::printf("HwCheck::all over eight devices, %d runs each\n", runs);
    printRow("full: call until the stream closes", fullTotal);
    printRow("floor: the same work, step after step, one thread", fullFloor);
    printRow("full: longest UI-thread turn", fullPause);
    printRow("quick: call until the stream closes", quickTotal);
    printRow("floor: the quick work, step after step, one thread", quickFloor);
    printRow("quick: longest UI-thread turn", quickPause);
    printRow("floor: idle event loop, longest turn (50 ms)", idle);
    std::printf("runs with a failed or missing result: %d\n", bad);
    scale.request_stop();
    return bad == 0 ? 0 : 2;
}
