// Times what a device call costs the UI thread: the call that starts a cash drawer pulse and the
// call that asks the scale for one reading, each on a pseudo-terminal, from the call to its
// return (the work itself runs on the device worker and is waited for outside the timing). Beside
// them the floor: one plain write() of the pulse on the same terminal.
// Usage: device_bench [runs] (default 200).
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_support.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace tavlo;

namespace {

using tavlo::tools::BenchPty;
using tavlo::tools::printRowMicros;
using tavlo::tools::wait;
using BenchClock = std::chrono::steady_clock;

double microseconds(BenchClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    tavlo::tools::BenchPrefs prefsDir;
    std::shared_ptr<Settings> settings = prefsDir.sharedSettings();
    DeviceSet devices;

    BenchPty drawerPty;
    BenchPty scalePty;
    if (drawerPty.path.isEmpty() || scalePty.path.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(drawerPty.path);
    const QByteArray pulse = CashDrawer::pulse(0);

    std::vector<double> floor;
    std::vector<double> kick;
    std::vector<double> read;
    int failures = 0;
    const int port = ::open(drawerPty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    for (int i = 0; i < runs; ++i) {
        auto start = BenchClock::now();
        const ssize_t written = ::write(port, pulse.constData(), size_t(pulse.size()));
        floor.push_back(microseconds(BenchClock::now() - start));
        if (written != pulse.size() || drawerPty.receive(int(pulse.size())) != pulse)
            ++failures;

        start = BenchClock::now();
        QFuture<void> kicked = CashDrawer::kick(*settings);
        kick.push_back(microseconds(BenchClock::now() - start));
        try {
            wait(kicked);
        } catch (...) {
            ++failures;
        }
        if (drawerPty.receive(int(pulse.size())) != pulse)
            ++failures;
    }
    ::close(port);

    ScaleDeviceConfig config;
    config.port = scalePty.path;
    config.stableReads = 1;
    config.timeoutMs = 1000;
    for (int i = 0; i < runs; ++i) {
        const auto start = BenchClock::now();
        QFuture<ScaleRead> reading = ScaleDevice::read(config);
        read.push_back(microseconds(BenchClock::now() - start));
        if (scalePty.receive(2) != QByteArray("W\r")) {
            ++failures;
            continue;
        }
        const QByteArray reply("ST,GS,+001.250kg\r\n");
        if (::write(scalePty.master, reply.constData(), size_t(reply.size())) != reply.size())
            ++failures;
        if (!wait(reading).ok)
            ++failures;
    }

    printRowMicros("floor: write() of the pulse on the pty", floor);
    printRowMicros("UI thread: CashDrawer::kick (serial)", kick);
    printRowMicros("UI thread: ScaleDevice::read", read);
    std::printf("failed runs: %d\n", failures);
    return failures == 0 ? 0 : 2;
}
