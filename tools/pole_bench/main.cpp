// Times what a cart change costs the UI thread on the pole display: the `onCart` call of a sale
// screen, from the call to its return (building the two lines, encoding the frame and handing it
// to the write loop), on a pseudo-terminal. The port's side runs on the driver's worker and is
// waited for outside the timing. Four cases: the loop idle (the call starts a write), a write held
// up by the device (the frame only replaces the waiting one), a missing port, and an unchanged
// cart (nothing sent). Beside them the floors: a copy of the cart, and one plain write() of a
// frame on the same terminal. The settings hold 200 more keys, as a shop's do.
// Usage: pole_bench [runs] (default 500).
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_pty.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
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

// A sale screen's cart of `lines` lines whose last line and totals change with `i`.
CartSnapshot benchCart(int lines, int i)
{
    CartSnapshot cart;
    for (int n = 0; n < lines; ++n) {
        CartLineSnap line;
        line.name = QStringLiteral("صنف رقم %1").arg(n);
        line.nameEn = QStringLiteral("Item number %1").arg(n);
        line.code = QStringLiteral("62810000%1").arg(n);
        line.qty = QStringLiteral("1");
        line.price = QStringLiteral("%1.50").arg(n + i);
        line.total = QStringLiteral("%1.50 SAR").arg(n + i);
        cart.lines.push_back(line);
    }
    cart.net = QStringLiteral("%1,234.50 SAR").arg(i);
    cart.sub = cart.net;
    return cart;
}

double microseconds(BenchClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The CPU time of this thread, in microseconds: what the call itself spends, without the time a
// woken worker may keep this thread off its core.
double threadCpuUs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// One timed call: its wall time into `wall`, its thread CPU time into `cpu`.
template <typename F> void timed(std::vector<double>& wall, std::vector<double>& cpu, F&& fn)
{
    const double cpuStart = threadCpuUs();
    const auto start = BenchClock::now();
    fn();
    wall.push_back(microseconds(BenchClock::now() - start));
    cpu.push_back(threadCpuUs() - cpuStart);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    QTemporaryDir prefsDir;
    SafePrefsStore::Options options;
    options.directory = [dir = prefsDir.path()] { return dir; };
    SafePrefsStore store(std::move(options));
    std::shared_ptr<Settings> settings = wait(Settings::load(&store));
    DeviceSet devices;
    BenchPty pty;
    if (pty.path.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // A shop's settings hold a couple of hundred keys; the pole's are read among them.
    for (int n = 0; n < 200; ++n)
        settings->set(QStringLiteral("benchKey%1").arg(n), QStringLiteral("value %1").arg(n));
    settings->setPoleEnabled(true);
    settings->setPolePort(pty.path);
    settings->setPoleBaud(115200);
    PoleDisplay& pole = devices.pole();
    pole.bind(settings.get());

    // The carts are made before the timing: the screen hands over one it has already.
    std::vector<CartSnapshot> carts;
    for (int i = 0; i < runs + 1; ++i)
        carts.push_back(benchCart(20, i));
    int failures = 0;

    // Warm-up: the worker thread starts with the first write.
    pole.onCart(carts.back());
    wait(pole.flushed());
    pty.drain();

    std::vector<double> idle, idleCpu;
    std::vector<double> held, heldCpu;
    std::vector<double> same, sameCpu;
    std::vector<double> missing, missingCpu;
    std::vector<double> copyFloor;
    std::vector<double> writeFloor;

    for (int i = 0; i < runs; ++i) {
        timed(idle, idleCpu, [&] { pole.onCart(carts[size_t(i)]); });
        wait(pole.flushed());
        if (pty.drain() != 48 || !pole.lastError().isEmpty())
            ++failures;

        timed(same, sameCpu, [&] { pole.onCart(carts[size_t(i)]); });
    }

    // Bursts of 50 changes behind a write the device holds up.
    for (int done = 0; done < runs;) {
        pty.pause();
        pole.onCart(carts[size_t(runs)]);
        for (int k = 0; k < 50 && done < runs; ++k, ++done) {
            timed(held, heldCpu, [&] { pole.onCart(carts[size_t(done)]); });
        }
        pty.resume();
        wait(pole.flushed());
        // The held frame and the newest one: two frames.
        if (pty.drain() != 2 * 48)
            ++failures;
    }

    settings->setPolePort(pty.path + QStringLiteral("-gone"));
    for (int i = 0; i < runs; ++i) {
        timed(missing, missingCpu, [&] { pole.onCart(carts[size_t(i)]); });
        wait(pole.flushed());
        if (pole.lastError().isEmpty())
            ++failures;
    }

    const QByteArray frame = PoleDisplay::encodeWith(0, 20, QString(20, u'x'), QString(20, u'y'), false);
    const int port = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    for (int i = 0; i < runs; ++i) {
        auto start = BenchClock::now();
        CartSnapshot copy = carts[size_t(i)];
        copyFloor.push_back(microseconds(BenchClock::now() - start));
        if (copy.lines.size() != 20)
            ++failures;

        start = BenchClock::now();
        const ssize_t written = ::write(port, frame.constData(), size_t(frame.size()));
        writeFloor.push_back(microseconds(BenchClock::now() - start));
        if (written != frame.size())
            ++failures;
        pty.drain();
    }
    ::close(port);

    printRowMicros("floor: copy of a 20-line cart", copyFloor);
    printRowMicros("floor: write() of a frame on the pty", writeFloor);
    printRowMicros("UI thread: onCart, loop idle (starts a write)", idle);
    printRowMicros("  its thread CPU time", idleCpu);
    printRowMicros("UI thread: onCart, write held up (replaces)", held);
    printRowMicros("  its thread CPU time", heldCpu);
    printRowMicros("UI thread: onCart, missing port", missing);
    printRowMicros("  its thread CPU time", missingCpu);
    printRowMicros("UI thread: onCart, unchanged cart", same);
    printRowMicros("  its thread CPU time", sameCpu);
    std::printf("failed runs: %d\n", failures);
    return failures == 0 ? 0 : 2;
}
