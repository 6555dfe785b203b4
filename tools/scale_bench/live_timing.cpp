#include "reply_timing.h"

#include "tavlo/devices/scale_live.h"
#include "tools/support/bench_pty.h"
#include "tools/support/timing_rows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace tavlo::tools {

namespace {

double liveCpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until `done` holds or `ms` pass; false on the time-out.
template <typename F> bool liveSpin(F done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void liveIdle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool timeScaleLive(int lines)
{
    const BenchPty pty;
    if (!pty.opened())
        return false;
    const int master = pty.master;

    ScaleLive live;
    ScaleDeviceConfig config;
    config.port = pty.path;
    config.protocol = 3;
    config.timeoutMs = 1500;
    int readings = 0;
    QElapsedTimer sinceWrite;
    std::vector<double> latency;
    QObject::connect(&live, &ScaleLive::changed, &live, [&] {
        if (live.last() && live.last()->ok) {
            ++readings;
            if (sinceWrite.isValid())
                latency.push_back(double(sinceWrite.nsecsElapsed()) / 1e6);
            sinceWrite.invalidate();
        }
    });
    live.acquire(config);
    if (!liveSpin([&] { return live.state() == u"live"; }, 5000)) {
        std::printf("the live worker did not start\n");
        return true;
    }
    // One line at a time, each after the one before has reached `last`: a cashier's scale sends a
    // few lines a second.
    for (int i = 0; i < lines; ++i) {
        const QByteArray line
            = QStringLiteral("ST,GS,+%1kg\r\n").arg(1 + i % 50 / 10.0, 7, 'f', 3, u'0').toLatin1();
        const int before = readings;
        sinceWrite.start();
        if (::write(master, line.constData(), size_t(line.size())) != line.size())
            break;
        if (!liveSpin([&] { return readings > before; }, 2000)) {
            std::printf("line %d did not arrive\n", i);
            break;
        }
        liveIdle(20);
    }
    std::printf("live weighing, protocol 3, %zu lines:\n", latency.size());
    printRow("line written -> ScaleLive.last on the UI thread", latency);

    // A silent scale: the process's whole CPU time over windows of 2 s, the UI thread idle.
    const auto silentCpu = [&](int protocol) {
        ScaleDeviceConfig silent = config;
        silent.protocol = protocol;
        live.restart(silent);
        liveSpin([&] { return live.state() == u"live" && live.config()->protocol == protocol; }, 5000);
        std::vector<double> percent;
        for (int window = 0; window < 5; ++window) {
            const double cpu0 = liveCpuMs();
            QElapsedTimer wall;
            wall.start();
            liveIdle(2000);
            percent.push_back((liveCpuMs() - cpu0) * 100.0 / double(wall.elapsed()));
        }
        // The rows print milliseconds; these are per cent of one core.
        std::sort(percent.begin(), percent.end());
        std::printf("  %-52s median %8.3f %%    worst %8.3f %%\n",
            protocol == 3 ? "silent scale, protocol 3 (listens), CPU of one core"
                          : "silent scale, protocol 0 (asks every 300 ms), CPU",
            percent[percent.size() / 2], percent.back());
    };
    silentCpu(3);
    silentCpu(0);
    // Drain what the polled worker asked, so that the terminal's queue never fills.
    char sink[4096];
    while (::read(master, sink, sizeof sink) > 0) { }

    live.release();
    liveSpin([&] { return live.workersAlive() == 0; }, 5000);
    return true;
}

} // namespace tavlo::tools
