// Scale replies: the text parser over any bytes as a line, the frame cutter and the frame parser
// over any bytes, with the configuration taken from the first byte.
#include "tavlo/devices/scale_device.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using tavlo::ScaleDevice;
using tavlo::ScaleDeviceConfig;
using tavlo::ScaleRead;

namespace {

[[noreturn]] void fuzzScaleFail(const char* what)
{
    std::printf("property broken: %s\n", what);
    std::abort();
}

void checkReading(const ScaleRead& reading)
{
    // Both sides are booleans, so this catches a good reading that carries a code as well as a
    // failed one without any.
    if (reading.ok != reading.code.isEmpty())
        fuzzScaleFail("a reading is ok exactly when it has no code");
    if (!std::isfinite(reading.weight))
        fuzzScaleFail("a weight that is not finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte is the configuration, so an empty input has nothing to run.
    if (size == 0)
        return 0;
    ScaleDeviceConfig config;
    config.unitLb = (data[0] & 0x01) != 0;
    // Gives -1 to 6. For a first byte of 0x0B, unitLb is true and 11 >> 1 is 5, so decimals is 4.
    config.decimals = int(data[0] >> 1) % 8 - 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ScaleRead line;
    // Latin-1 turns each byte into one character, so no byte is lost or merged before parse sees
    // it.
    line.raw = QString::fromLatin1(bytes);
    ScaleDevice::parse(line, config);
    checkReading(line);

    // The cutter works on the array it is given, so each call gets its own copy and bytes stays as
    // the reference.
    QByteArray kept = bytes;
    const QList<QByteArray> frames = ScaleDevice::extractAclasFrames(kept, false);
    if (kept != bytes)
        fuzzScaleFail("cutting without consume changed the bytes");
    QByteArray consumed = bytes;
    if (ScaleDevice::extractAclasFrames(consumed) != frames)
        fuzzScaleFail("consume found other frames");
    // What remains must be a tail of the input, and the whole input when no frame was found.
    if (!bytes.endsWith(consumed) || (frames.isEmpty() && consumed != bytes))
        fuzzScaleFail("consume left more than the rest after the last frame");
    for (const QByteArray& frame : frames) {
        if (frame.size() != 15 && frame.size() != 16)
            fuzzScaleFail("a frame of neither 15 nor 16 bytes");
        ScaleRead reading;
        ScaleDevice::parseAclas(reading, frame, config);
        checkReading(reading);
        if (reading.code == QStringLiteral("unreadable") && reading.detail == QStringLiteral("bad frame"))
            fuzzScaleFail("a cut frame with wrong markers");
    }
    // The uncut bytes go to the frame parser as well, whatever their length or markers; raw must
    // hold their hex form even when the reading fails.
    ScaleRead any;
    ScaleDevice::parseAclas(any, bytes, config);
    checkReading(any);
    if (any.raw != ScaleDevice::hex(bytes))
        fuzzScaleFail("a frame's raw text is not its hex form");
    return 0;
}
