#pragma once

#include <cstddef>
#include <string>

namespace tavlo::test::serial_frames {

// The bytes and limits the serial port's tests use on every system, in plain types, so that the
// Linux tests and the Windows backend's tests under Wine exchange the same frames.

// To the device: line endings, NUL, XON/XOFF and high bytes are data like any other.
inline const std::string toDevice { "\x1b\x70\x00\x19\xfa\r\n\x11\x13\xff\x03", 11 };
// From the device: a scale's reading with a NUL, a high byte and an XOFF after it.
inline const std::string fromDevice { "ST,GS\r\n\x00\x80\x13", 10 };

// More than one read's worth, arriving over several reads.
inline std::string manyReads()
{
    std::string many(1500, 'x');
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<char>('a' + i % 26);
    return many;
}

// A reading sent before the port opens, which the open purges, and the one sent after it.
inline const std::string staleReading { "stale reading\r\n" };
inline const std::string freshReading { "fresh" };

// The cash drawer's pulse, written once and then again at another rate.
inline const std::string drawerPulse { "\x1b\x70\x01\x19\xfa", 5 };
inline const std::string secondWrite { "second" };

// More than any terminal's queue takes: the write stops at its time-out short of the whole.
inline constexpr std::size_t floodBytes = 4 * 1024 * 1024;
inline const std::string floodTail { " of 4194304 bytes)" };

} // namespace tavlo::test::serial_frames
