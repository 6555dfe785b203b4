/*
 * Times whole readings through ScaleDevice::read while a second thread plays the scale on the
 * master end of a pseudo-terminal. Each reading is waited for before the next starts, and the two
 * threads share only the terminal and the `done` flag. Failed readings stay in the times and are
 * also counted apart.
 */
#include "reply_timing.h"

#include "tavlo/devices/device_set.h"
#include "tavlo/devices/scale_device.h"
#include "tools/support/bench_pty.h"
#include "tools/support/wait_future.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavlo::tools {

bool timeScaleRead(int runs)
{
    const BenchPty pty;
    if (!pty.opened())
        return false;
    const int master = pty.master;
    // The scale answers every "W" CR at once with the same weight.
    std::atomic<bool> done = false;
    std::thread scale([&] {
        QByteArray pending;
        const QByteArray reply("ST,GS,+001.250kg\r\n");
        while (!done) {
            // The 5 ms limit brings the loop back to `done` when no request comes, so that the
            // join can end.
            pollfd in { master, POLLIN, 0 };
            if (::poll(&in, 1, 5) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                pending.append(buffer, n);
            // A "W" whose CR has not come yet stays in `pending` for the next read; two requests
            // in one read get two replies.
            for (qsizetype at = pending.indexOf("W\r"); at >= 0; at = pending.indexOf("W\r")) {
                pending.remove(0, at + 2);
                if (::write(master, reply.constData(), size_t(reply.size())) < 0)
                    std::fprintf(stderr, "the scale could not answer\n");
            }
        }
    });
    DeviceSet devices;
    ScaleDeviceConfig config;
    config.port = pty.path;
    config.stableReads = 2;
    std::vector<double> ns;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const ScaleRead reading = wait(ScaleDevice::read(config));
        // A reading of 121.5 ms is kept as 1.5 ms, and one that ends before 120 ms as a negative
        // figure.
        ns.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now() - start)
                                .count())
            - 120e6);
        failed += reading.ok ? 0 : 1;
    }
    done = true;
    scale.join();
    scaleBenchReport("read, N = 2, beyond the 120 ms pause", ns);
    if (failed > 0)
        std::printf("  %d of %d readings failed\n", failed, runs);
    return true;
}

} // namespace tavlo::tools
