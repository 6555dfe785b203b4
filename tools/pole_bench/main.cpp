// Times what a cart change costs the UI thread on the pole display: the `onCart` call of a sale
// screen, from the call to its return (building the two lines, encoding the frame and handing it
// to the write loop), on a pseudo-terminal; and the customer display service's `post` that the
// sale screens call (its check of the cart and keeping it, then `onCart`), the display window
// closed. The port's side runs on the driver's worker and is waited for outside the timing. The
// cases of `onCart`: the loop asleep between frames (the call wakes it and a write starts), a
// write held up by the device (the frame only replaces the waiting one), a missing port, and an
// unchanged cart (nothing sent); and how long a frame handed to the sleeping loop takes to reach
// the device.
// Each row gives the UI thread's processor time (what the call itself spends, without the time a
// woken worker keeps the thread off its core) and its wall time, and says how many runs took a
// page fault or were preempted (by the thread's own counters read around the call), with the
// worst of the runs that did neither. Beside them the floors, measured in the same run: the two
// clock readings around an empty call, a copy of the cart, one wake of a thread sleeping on an
// atomic (what a hand-over to the sleeping loop adds; timed between the asleep case's calls, so
// both see the same machine), and one plain write() of a frame on the same terminal. The settings
// hold 200 more keys, as a shop's do.
// With a rest, every case but the burst, and every floor, is timed that many ms after the last
// call (as a cart change at the till comes after a pause, its caches cooled); without, the calls
// follow each other as soon as the last write is done; the asleep case and the wake floor then
// first give the sleeping thread 200 us, spent on this core, to be back in its wait.
// Usage: pole_bench [runs] [rest ms] (default 500 and 0).
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/settings.h"
#include "tools/support/bench_pty.h"
#include "tools/support/bench_support.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavlo;

namespace {

using tavlo::tools::BenchPty;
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

// The processor time of this thread, in microseconds.
double threadCpuUs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// One timed call: the UI thread's processor time and wall time, and whether the thread took a
// page fault or was preempted during it.
struct Sample {
    double cpu = 0;
    double wall = 0;
    bool faulted = false;
    bool preempted = false;
};

using Row = std::vector<Sample>;

// One timed call into `row`. The thread's counters are read outside the clock readings.
template <typename F> void timed(Row& row, F&& fn)
{
    rusage before {};
    ::getrusage(RUSAGE_THREAD, &before);
    // The wall time around the processor time: a run whose processor time grew by an interrupt
    // the thread was charged for shows it in both.
    const auto start = BenchClock::now();
    const double cpuStart = threadCpuUs();
    fn();
    const double cpu = threadCpuUs() - cpuStart;
    const double wall = microseconds(BenchClock::now() - start);
    rusage after {};
    ::getrusage(RUSAGE_THREAD, &after);
    row.push_back({ cpu, wall, after.ru_minflt + after.ru_majflt > before.ru_minflt + before.ru_majflt,
        after.ru_nivcsw > before.ru_nivcsw });
}

// Median, 99th percentile and worst of the values, in microseconds.
void printValues(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("    %-28s no runs\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const size_t p99 = std::min(n - 1, (n * 99 + 99) / 100 - 1);
    std::printf("    %-28s median %8.2f us  p99 %8.2f us  worst %8.2f us\n", what, values[n / 2], values[p99],
        values.back());
}

// The UI-thread time a cart change may cost.
constexpr double overUs = 50;

void printRow(const char* what, const Row& row)
{
    std::vector<double> cpu, wall;
    int faulted = 0, preempted = 0, over = 0;
    double worstFaulted = 0, worstPreempted = 0;
    // The run numbers say whether a cost comes once (code and data touched the first time) or
    // anywhere (the machine).
    std::string faultRuns;
    int worstCleanRun = -1;
    for (size_t i = 0; i < row.size(); ++i) {
        const Sample& s = row[i];
        cpu.push_back(s.cpu);
        wall.push_back(s.wall);
        over += s.cpu > overUs;
        if (s.faulted) {
            if (++faulted <= 4)
                faultRuns += " #" + std::to_string(i);
            worstFaulted = std::max(worstFaulted, s.cpu);
        }
        if (s.preempted) {
            ++preempted;
            worstPreempted = std::max(worstPreempted, s.cpu);
        }
        if (!s.faulted && !s.preempted && (worstCleanRun < 0 || s.cpu > row[size_t(worstCleanRun)].cpu))
            worstCleanRun = int(i);
    }
    std::printf("%s\n", what);
    printValues("UI thread processor time", cpu);
    printValues("wall time", wall);
    std::printf("    over %.0f us in %d runs; page fault in %d (worst %.2f us; run%s), preempted in %d "
                "(worst %.2f us); worst of the others %.2f us (run #%d)\n",
        overUs, over, faulted, worstFaulted, faultRuns.empty() ? "s: none" : faultRuns.c_str(), preempted,
        worstPreempted, worstCleanRun < 0 ? 0.0 : row[size_t(worstCleanRun)].cpu, worstCleanRun);
}

int restMs = 0;

// The pause between two scans at the till, outside the timing.
void rest()
{
    if (restMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
}

// 200 us spent on this core, outside the timing: the other thread reaches its wait, while this
// one keeps its core and its caches.
void settle()
{
    const auto until = BenchClock::now() + std::chrono::microseconds(200);
    while (BenchClock::now() < until) { }
}

// A thread that sleeps on an atomic until it changes, as the write loop sleeps between frames;
// `wake` is the waking side's share: a store and the notify that wakes it.
class WakeFloor {
public:
    explicit WakeFloor(int runs)
        : _thread([this, runs] {
            for (int i = 0; i < runs; ++i) {
                _word.wait(0);
                _word.store(0);
                _woken.fetch_add(1);
            }
        })
    {
    }
    ~WakeFloor() { _thread.join(); }

    // One timed wake into `row`, then waits (untimed) for the thread to have woken.
    void wake(Row& row)
    {
        const int before = _woken.load();
        timed(row, [this] {
            _word.store(1);
            _word.notify_one();
        });
        while (_woken.load() == before)
            std::this_thread::yield();
    }

private:
    std::atomic<unsigned> _word { 0 };
    std::atomic<int> _woken { 0 };
    std::thread _thread;
};

// The wall time from now until the device has a byte to read, in microseconds, at most 2 s.
double firstByteUs(const BenchPty& pty, BenchClock::time_point from)
{
    pollfd in { pty.master, POLLIN, 0 };
    ::poll(&in, 1, 2000);
    return microseconds(BenchClock::now() - from);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    restMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;

    tavlo::tools::BenchPrefs prefsDir;
    std::shared_ptr<Settings> settings = prefsDir.sharedSettings();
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
    CustDisplay& display = devices.custDisplay();
    // The service binds the driver too, as at start.
    display.bind(settings.get());

    // The carts are made before the timing: the screen hands over one it has already.
    std::vector<CartSnapshot> carts;
    for (int i = 0; i < runs + 1; ++i)
        carts.push_back(benchCart(20, i));
    int failures = 0;

    // Warm-up: the worker thread starts with the first write.
    pole.onCart(carts.back());
    wait(pole.flushed());
    pty.drain();

    Row asleep, held, same, missing, posted;
    Row clockFloor, copyFloor, jsonText, writeFloor, wakeFloor;
    std::vector<double> outLatency;
    int wakeMissing = 0;

    {
        WakeFloor wakeThread(runs);
        for (int i = 0; i < runs; ++i) {
            // The loop has gone to sleep since its last write.
            rest();
            const auto asleepBy = BenchClock::now() + std::chrono::seconds(1);
            while (!pole._loopAsleep() && BenchClock::now() < asleepBy)
                std::this_thread::yield();
            if (!pole._loopAsleep())
                ++wakeMissing;
            settle();
            const auto start = BenchClock::now();
            timed(asleep, [&] { pole.onCart(carts[size_t(i)]); });
            outLatency.push_back(firstByteUs(pty, start));
            wait(pole.flushed());
            if (pty.drain() != 48 || !pole.lastError().isEmpty())
                ++failures;

            rest();
            timed(same, [&] { pole.onCart(carts[size_t(i)]); });

            rest();
            settle();
            wakeThread.wake(wakeFloor);
        }
    }

    // The service's post with the window closed: what a sale screen's cart change costs in all.
    // Each cart is moved in as the screens do. The screen's own snapshots stay alive here, so the
    // row holds the service's and the driver's work, not the screen's freeing of its old strings.
    {
        std::vector<CartSnapshot> fresh;
        for (int i = 0; i < runs; ++i)
            fresh.push_back(benchCart(20, runs + 1 + i));
        for (int i = 0; i < runs; ++i) {
            CartSnapshot moved = fresh[size_t(i)];
            rest();
            timed(posted, [&] { display.post(std::move(moved)); });
            wait(pole.flushed());
            if (pty.drain() != 48 || display.cart().lines.size() != 20)
                ++failures;
        }
    }

    // Bursts of 50 changes behind a write the device holds up.
    for (int done = 0; done < runs;) {
        pty.pause();
        pole.onCart(carts[size_t(runs)]);
        for (int k = 0; k < 50 && done < runs; ++k, ++done)
            timed(held, [&] { pole.onCart(carts[size_t(done)]); });
        pty.resume();
        wait(pole.flushed());
        // The held frame and the newest one: two frames.
        if (pty.drain() != 2 * 48)
            ++failures;
    }

    settings->setPolePort(pty.path + QStringLiteral("-gone"));
    for (int i = 0; i < runs; ++i) {
        rest();
        timed(missing, [&] { pole.onCart(carts[size_t(i)]); });
        wait(pole.flushed());
        if (pole.lastError().isEmpty())
            ++failures;
    }

    const QByteArray frame = PoleDisplay::encodeWith(0, 20, QString(20, u'x'), QString(20, u'y'), false);
    const int port = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    for (int i = 0; i < runs; ++i) {
        rest();
        timed(clockFloor, [] {});

        CartSnapshot copy;
        rest();
        timed(copyFloor, [&] { copy = carts[size_t(i)]; });
        if (copy.lines.size() != 20)
            ++failures;

        QString text;
        rest();
        timed(jsonText, [&] { text = carts[size_t(i)].toJsonText(); });
        if (text.isEmpty())
            ++failures;

        ssize_t written = 0;
        rest();
        timed(writeFloor, [&] { written = ::write(port, frame.constData(), size_t(frame.size())); });
        if (written != frame.size())
            ++failures;
        pty.drain();
    }
    ::close(port);

    std::printf("pole_bench: %d runs a row, a 20-line cart, %d ms rest before each call\n", runs, restMs);
    printRow("floor: the clock readings around an empty call", clockFloor);
    printRow("floor: copy of a 20-line cart", copyFloor);
    printRow("floor: wake of a thread asleep on an atomic (between the asleep case's calls)", wakeFloor);
    printRow("floor: write() of a frame on the pty", writeFloor);
    printRow("for comparison: the cart's display text (JSON), the window's share", jsonText);
    printRow("onCart, loop asleep (wakes it, starts a write)", asleep);
    std::printf("  (the loop was not asleep before %d of those calls)\n", wakeMissing);
    printValues("  a frame to the sleeping loop: call to its first byte at the device", outLatency);
    printRow("onCart, write held up (replaces the waiting frame)", held);
    printRow("onCart, missing port", missing);
    printRow("onCart, unchanged cart (nothing sent)", same);
    printRow("CustDisplay::post, window closed (check, keep, onCart; loop asleep)", posted);
    std::printf("failed runs: %d\n", failures);
    return failures == 0 ? 0 : 2;
}
