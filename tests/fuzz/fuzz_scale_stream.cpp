// The scale stream framer: any bytes fed in chunks whose sizes the input chooses, text lines or
// Aclas frames by the first byte; the buffer stays bounded and every reading names its problem.
#include "tavlo/devices/scale_stream.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using tavlo::ScaleDeviceConfig;
using tavlo::ScaleRead;
using tavlo::ScaleStream;

namespace {

[[noreturn]] void fuzzStreamFail(const char* what)
{
    std::printf("property broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    ScaleDeviceConfig config;
    config.protocol = (data[0] & 0x01) != 0 ? 4 : int(data[0] >> 1) % 4;
    config.unitLb = (data[0] & 0x02) != 0;
    config.decimals = int(data[0] >> 2) % 6;
    // Chunks of 1 to 512 bytes, as a port read gives them.
    const int chunk = 1 + (int(data[1]) * 2) % 512;
    ScaleStream stream(config);
    for (std::size_t at = 2; at < size; at += std::size_t(chunk)) {
        const std::size_t n = std::min(size - at, std::size_t(chunk));
        const QList<ScaleRead> readings
            = stream.feed(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        for (const ScaleRead& reading : readings) {
            if (reading.ok != reading.code.isEmpty())
                fuzzStreamFail("a reading is ok exactly when it has no code");
            if (reading.code == QStringLiteral("empty"))
                fuzzStreamFail("an empty line came out");
            if (!std::isfinite(reading.weight))
                fuzzStreamFail("a weight that is not finite");
        }
        if (stream.buffer().size() > ScaleStream::bufferLimit)
            fuzzStreamFail("the buffer holds more than 256 bytes between calls");
    }
    return 0;
}
