// Times one step of the pole display finder: `PoleFinder::show` writing the numbered test frame to
// eight pseudo-terminals at once, each on a worker of its own, from the call to the answer. Beside
// it the floor, one write of the same frame to one terminal (open, write, the wire wait, close),
// and the same eight writes one after the other, which is what the step would cost without its
// workers. Also the UI thread's part of the call (it must return at once). 9600 baud, command set
// 0, 20 characters: a 50-byte frame whose wire wait is 72 ms.
// Usage: pole_finder_bench [runs] (default 30).
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/pole_finder.h"
#include "tools/support/bench_pty.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    constexpr int baud = 9600;
    std::array<BenchPty, 8> ptys;
    QList<PoleCandidate> candidates;
    for (size_t i = 0; i < ptys.size(); ++i) {
        if (!ptys[i].opened()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        candidates.append({ ptys[i].path, ptys[i].path, int(i + 1) });
    }
    const QByteArray frame = PoleFinder::bytesFor(1, baud, 0, 20);
    const auto drainAll = [&] {
        for (const BenchPty& pty : ptys)
            pty.drain();
    };

    std::vector<double> step, call, single, sequential;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        drainAll();
        auto start = BenchClock::now();
        QFuture<PoleFailures> answer = PoleFinder::show(candidates, baud, 0, 20);
        call.push_back(millis(BenchClock::now() - start));
        failures += int(wait(answer).size());
        step.push_back(millis(BenchClock::now() - start));

        drainAll();
        start = BenchClock::now();
        PoleDisplay::writeBlocking(ptys[0].path, baud, frame);
        single.push_back(millis(BenchClock::now() - start));

        drainAll();
        start = BenchClock::now();
        for (const BenchPty& pty : ptys)
            PoleDisplay::writeBlocking(pty.path, baud, frame);
        sequential.push_back(millis(BenchClock::now() - start));
    }
    drainAll();
    std::printf("pole finder step, 8 pseudo-terminals, %d runs, %d bytes at %d baud (wire wait %d ms)\n",
        runs, int(frame.size()), baud, PoleDisplay::wireWaitMs(int(frame.size()), baud));
    printRow("show(): 8 ports at once, call to answer", step);
    printRow("show(): the UI thread's part of the call", call);
    printRow("floor: one write to one port", single);
    printRow("the 8 writes one after the other", sequential);
    if (failures)
        std::printf("  %d failed writes\n", failures);
    return failures ? 1 : 0;
}
