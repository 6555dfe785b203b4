/*
 * Measures the reply parsers and the stream framer call by call, and prints the rows for these and
 * other timings. Each case runs through timeEachReply, which collects nanoseconds, and
 * scaleBenchReport turns them into a row in microseconds. Results go into a volatile sink so that
 * the compiler cannot drop the work.
 */
#include "reply_timing.h"

#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tavlo::tools {

namespace {

using BenchClock = std::chrono::steady_clock;

double nsSince(BenchClock::time_point start)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now() - start).count());
}

template <typename F> std::vector<double> timeEachReply(int runs, F&& call)
{
    std::vector<double> ns;
    ns.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = BenchClock::now();
        call(i);
        ns.push_back(nsSince(start));
    }
    return ns;
}

QByteArray benchFrame(char status, const QByteArray& weight)
{
    QByteArray frame("\x01\x02", 2);
    frame += status;
    frame += ' ';
    frame += weight;
    frame += "kg";
    // The check byte is the XOR of all bytes so far, the two leading ones included, so it is
    // worked out before the closing bytes are added.
    uchar check = 0;
    for (const char c : frame)
        check ^= uchar(c);
    frame += char(check);
    frame += QByteArray("\x03\x04", 2);
    return frame;
}

} // namespace

void scaleBenchReport(const char* what, std::vector<double>& ns)
{
    // Reorders the caller's vector, which must hold at least one time.
    std::sort(ns.begin(), ns.end());
    // With 40 runs the median is ns[20] and the 99th percentile ns[39], which is also the worst.
    const auto at = [&ns](double q) { return ns[std::min(ns.size() - 1, size_t(q * double(ns.size())))]; };
    std::printf("%-48s runs %7zu  median %8.3f us  p99 %8.3f us  worst %9.3f us\n", what, ns.size(),
        at(0.5) / 1e3, at(0.99) / 1e3, ns.back() / 1e3);
}

void timeScaleReplies()
{
    const int runs = 100000;
    ScaleDeviceConfig config;
    volatile double sink = 0;
    const QString lines[] = { QStringLiteral("ST,GS,+001.250kg"), QStringLiteral("US,GS,   0.835kg"),
        QStringLiteral("\x02  12.5 OZ\x03\r\n"), QStringLiteral("old line\r\n- 1.250 kg M\r\n") };
    std::vector<double> ns = timeEachReply(runs, [&](int i) {
        ScaleRead reading;
        reading.raw = lines[i % 4];
        ScaleDevice::parse(reading, config);
        sink = sink + reading.weight;
    });
    scaleBenchReport("parse, one text line", ns);

    // The third weight needs its length given, since a plain literal would end at the first NUL.
    const QByteArray frames[] = { benchFrame('S', " 1.250"), benchFrame('U', "001250"),
        benchFrame('S', QByteArray("\0\0\0\0\x12\x50", 6)) };
    ns = timeEachReply(runs, [&](int i) {
        ScaleRead reading;
        ScaleDevice::parseAclas(reading, frames[i % 3], config);
        sink = sink + reading.weight;
    });
    scaleBenchReport("parseAclas, one frame", ns);

    // 512 bytes a chunk, as a port read gives them: lines of 18 bytes cut anywhere.
    QByteArray text;
    while (text.size() < 512 * 64)
        text += "ST,GS,+001.250kg\r\n";
    // The closure owns the stream, so one object takes all chunks in order and a line cut by one
    // chunk goes on in the next. After chunk 63 the text starts over, 8 bytes into a line. The
    // copy made by mid() is timed too.
    ns = timeEachReply(runs / 10, [&, stream = ScaleStream(config)](int i) mutable {
        sink = sink + double(stream.feed(text.mid((i % 64) * 512, 512)).size());
    });
    scaleBenchReport("feed, 512 bytes of text lines (~28 lines)", ns);

    QByteArray framed;
    while (framed.size() < 512 * 64)
        framed += frames[0];
    ScaleDeviceConfig aclas = config;
    aclas.protocol = 4;
    ns = timeEachReply(runs / 10, [&, stream = ScaleStream(aclas)](int i) mutable {
        sink = sink + double(stream.feed(framed.mid((i % 64) * 512, 512)).size());
    });
    scaleBenchReport("feed, 512 bytes of Aclas frames (~34 frames)", ns);

    // One stream takes 10,000 of these chunks, 5,120,000 bytes with neither a frame's first byte
    // nor a line end.
    const QByteArray garbage(512, '\xFF');
    ns = timeEachReply(runs / 10,
        [&, stream = ScaleStream(aclas)](int) mutable { sink = sink + double(stream.feed(garbage).size()); });
    scaleBenchReport("feed, 512 bytes of garbage, frames", ns);
    ns = timeEachReply(runs / 10, [&, stream = ScaleStream(config)](int) mutable {
        sink = sink + double(stream.feed(garbage).size());
    });
    scaleBenchReport("feed, 512 bytes without a line end", ns);
}

} // namespace tavlo::tools
