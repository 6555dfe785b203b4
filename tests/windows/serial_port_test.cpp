// The serial port's Windows calls over kernel32, against a pseudo-terminal that Wine maps to the
// port. The device's side is played by serial_peer.py: this program asks it on standard output and
// reads its answer on standard input, one line each.

#include "harness.h"

#include "devices/serial_frames.h"
#include "tavlo/devices/serial_port_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace tavlo;
namespace frames = tavlo::test::serial_frames;

// Runs the port calls against a live port while a partner process plays the device at the other
// end of stdin and stdout. wmain stores the port's name here before the first test, and
// openConfigured or a direct openPort reads it. Tests that open the port close it again before
// they return, so they can follow each other on the same port. Device bytes travel as hex text,
// and each request waits for its one-line answer, which keeps device steps and port steps in a
// fixed order.
std::wstring portName;

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, because a byte such as 0xfa in a signed char would give a negative index; here it
    // gives digits 15 and 10, "fa".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    // Takes two digits at a time: "1b70" gives 0x1b and 0x70. An odd last digit is dropped and
    // empty text gives no bytes, but std::stoi throws on a pair it cannot read as a number.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// One request to the device's side and its answer, without the line's end.
std::string peer(const std::string& request)
{
    std::fprintf(stdout, "%s\n", request.c_str());
    // Without the flush the request could stay in the stdio buffer while both sides wait for each
    // other.
    std::fflush(stdout);
    std::string answer;
    char chunk[65536];
    // One fgets takes at most 65535 characters, so a longer answer is joined over several rounds
    // until its newline. End of input also ends the loop, with whatever came so far.
    while (std::fgets(chunk, sizeof chunk, stdin)) {
        answer += chunk;
        if (!answer.empty() && answer.back() == '\n')
            break;
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

bool deviceSends(const std::string& bytes)
{
    return peer("send " + toHex(bytes)) == "ok";
}

// What the device received: up to `count` bytes, waiting at most five seconds.
std::string deviceReceives(std::size_t count)
{
    return fromHex(peer("receive " + std::to_string(count)));
}

// An empty answer decodes to an empty string, which aClosedPortOpensAgain takes to mean that
// nothing went out.
std::string deviceDrains()
{
    return fromHex(peer("drain"));
}

// What the port received, reading until `count` bytes came or five seconds passed; no read
// returns more than the read limit.
std::string readPort(serial_native::Handle port, std::size_t count)
{
    std::string got;
    char buffer[512];
    bool failed = false;
    unsigned long most = 0;
    const ULONGLONG end = GetTickCount64() + 5000;
    // Each read offers the whole buffer whatever is still wanted, so the result can be longer than
    // `count`; surplus bytes then fail the caller's comparison.
    while (got.size() < count && GetTickCount64() < end) {
        const serial_native::Transfer read = serial_native::readPort(port, buffer, sizeof buffer);
        if (!read.ok) {
            failed = true;
            break;
        }
        most = std::max(most, read.bytes);
        // A read with nothing waiting returns at once, so the pause keeps the loop from spinning.
        if (read.bytes == 0)
            Sleep(5);
        got.append(buffer, read.bytes);
    }
    WT_CHECK(!failed);
    WT_CHECK(most <= sizeof buffer);
    return got;
}

// An open, configured port; invalid (and a failed check) when either step failed.
serial_native::Handle openConfigured(unsigned long baud)
{
    const serial_native::Opened opened = serial_native::openPort(portName);
    if (!WT_CHECK(opened.handle != serial_native::invalidHandle))
        return serial_native::invalidHandle;
    // The 1000 is the write time-out in milliseconds, read back in settingsAreTheLinesAndTimeOuts.
    const serial_native::Setup setup = serial_native::configurePort(opened.handle, baud, 1000);
    if (!WT_CHECK(setup.failedStep == nullptr)) {
        // The caller gets only the invalid handle, so nobody else could close this one.
        serial_native::closePort(opened.handle);
        return serial_native::invalidHandle;
    }
    return opened.handle;
}

bool writeAll(serial_native::Handle port, const std::string& bytes)
{
    const serial_native::Transfer sent
        = serial_native::writePort(port, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // A write that succeeds but stops short counts as failed too.
    return sent.ok && sent.bytes == bytes.size();
}

void portIsListed()
{
    const auto names = serial_native::dosDeviceNames();
    // std::find compares exactly, so a port given as "com5" has to be looked up as "COM5".
    std::wstring upper = portName;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    WT_CHECK(std::find(names.begin(), names.end(), upper) != names.end());
    WT_CHECK(std::find(names.begin(), names.end(), L"COM250") == names.end());
}

void settingsAreTheLinesAndTimeOuts()
{
    for (unsigned long baud : { 9600ul, 19200ul, 115200ul }) {
        const serial_native::Handle port = openConfigured(baud);
        if (port == serial_native::invalidHandle)
            return;
        DCB dcb {};
        // GetCommState expects the structure's size to be filled in beforehand.
        dcb.DCBlength = sizeof dcb;
        WT_CHECK(GetCommState(reinterpret_cast<HANDLE>(port), &dcb));
        WT_CHECK_NUM(dcb.BaudRate, baud);
        WT_CHECK_NUM(int(dcb.ByteSize), 8);
        WT_CHECK_NUM(int(dcb.Parity), NOPARITY);
        WT_CHECK_NUM(int(dcb.StopBits), ONESTOPBIT);
        WT_CHECK(dcb.fBinary);
        // With flow control on, a write could wait for the other side's lines, and XON or XOFF
        // bytes inside the data would be taken as signals.
        WT_CHECK(!dcb.fOutxCtsFlow && !dcb.fOutxDsrFlow && !dcb.fOutX && !dcb.fInX);
        WT_CHECK_NUM(int(dcb.fDtrControl), DTR_CONTROL_ENABLE);
        WT_CHECK_NUM(int(dcb.fRtsControl), RTS_CONTROL_ENABLE);
        COMMTIMEOUTS timeouts {};
        WT_CHECK(GetCommTimeouts(reinterpret_cast<HANDLE>(port), &timeouts));
        // MAXDWORD here with zero total read time-outs makes a read return at once with what has
        // already arrived; the polling in readPort relies on that.
        WT_CHECK_NUM(timeouts.ReadIntervalTimeout, MAXDWORD);
        WT_CHECK_NUM(timeouts.ReadTotalTimeoutConstant, 0ul);
        WT_CHECK_NUM(timeouts.WriteTotalTimeoutConstant, 1000ul);
        WT_CHECK(serial_native::closePort(port) != 0);
    }
}

void bytesGoBothWaysUnchanged()
{
    const serial_native::Handle port = openConfigured(9600);
    if (port == serial_native::invalidHandle)
        return;
    WT_CHECK(writeAll(port, frames::toDevice));
    WT_CHECK_EQ(deviceReceives(frames::toDevice.size()), frames::toDevice);
    WT_CHECK(deviceSends(frames::fromDevice));
    WT_CHECK_EQ(readPort(port, frames::fromDevice.size()), frames::fromDevice);
    const std::string many = frames::manyReads();
    WT_CHECK(deviceSends(many));
    WT_CHECK_EQ(readPort(port, many.size()), many);
    WT_CHECK(serial_native::closePort(port) != 0);
}

void aSilentPortReadsNothingAtOnce()
{
    const serial_native::Handle port = openConfigured(115200);
    if (port == serial_native::invalidHandle)
        return;
    char buffer[512];
    // The second read shows that an empty one leaves the port readable.
    for (int i = 0; i < 2; ++i) {
        const serial_native::Transfer read = serial_native::readPort(port, buffer, sizeof buffer);
        WT_CHECK(read.ok);
        WT_CHECK_NUM(read.bytes, 0ul);
    }
    serial_native::closePort(port);
}

void openingPurgesWhatArrivedBefore()
{
    // Sent before the port is opened, so these bytes are already waiting when openConfigured runs.
    WT_CHECK(deviceSends(frames::staleReading));
    const serial_native::Handle port = openConfigured(9600);
    if (port == serial_native::invalidHandle)
        return;
    char buffer[512];
    // A single direct read, as the readPort loop would wait out its five seconds for bytes that
    // must not come.
    const serial_native::Transfer read = serial_native::readPort(port, buffer, sizeof buffer);
    WT_CHECK(read.ok && read.bytes == 0);
    WT_CHECK(deviceSends(frames::freshReading));
    WT_CHECK_EQ(readPort(port, frames::freshReading.size()), frames::freshReading);
    serial_native::closePort(port);
}

// The system refuses a second open of a held port (busy) only on Windows itself: Wine shares the
// terminal. What holds under Wine: a port closed by its holder opens again, and nothing went out.
void aClosedPortOpensAgain()
{
    const serial_native::Handle held = openConfigured(9600);
    if (held == serial_native::invalidHandle)
        return;
    // Asked while the port is still held, so it covers what opening and configuring might have
    // sent.
    WT_CHECK(deviceDrains().empty());
    WT_CHECK(serial_native::closePort(held) != 0);
    const serial_native::Opened again = serial_native::openPort(portName);
    WT_CHECK(again.handle != serial_native::invalidHandle);
    if (again.handle != serial_native::invalidHandle)
        serial_native::closePort(again.handle);
}

void aPortNotOnThisPcIsMissing()
{
    // As the port decides it: the system's code, and whether the system lists the name.
    const auto names = serial_native::dosDeviceNames();
    for (const wchar_t* name : { L"COM250", L"NOSUCHPORT", L"" }) {
        const serial_native::Opened opened = serial_native::openPort(name);
        WT_CHECK(opened.handle == serial_native::invalidHandle);
        const bool listed = std::find(names.begin(), names.end(), name) != names.end();
        WT_CHECK(!listed);
        WT_CHECK(serial_native::openFault(opened.code, listed) == serial_native::OpenFault::missing);
    }
    // The system's answers, as the port's rules read them.
    struct Case {
        unsigned long code;
        bool listed;
        serial_native::OpenFault fault;
    };
    // Access denied stands here twice because the listing decides it: unlisted means missing,
    // listed means busy. A file or path not found stays missing even for a listed name.
    const Case cases[] = {
        { ERROR_ACCESS_DENIED, false, serial_native::OpenFault::missing },
        { ERROR_ACCESS_DENIED, true, serial_native::OpenFault::busy },
        { ERROR_SHARING_VIOLATION, true, serial_native::OpenFault::busy },
        { 0, true, serial_native::OpenFault::busy },
        { ERROR_FILE_NOT_FOUND, true, serial_native::OpenFault::missing },
        { ERROR_PATH_NOT_FOUND, true, serial_native::OpenFault::missing },
        { ERROR_GEN_FAILURE, true, serial_native::OpenFault::other },
    };
    for (const Case& c : cases)
        WT_CHECK(serial_native::openFault(c.code, c.listed) == c.fault);
}

void writesOnceAtEachRate()
{
    // Both pairs must have the same type to form one list, so the ul suffix is needed on each
    // rate.
    for (const auto& [bytes, baud] :
        { std::pair { frames::drawerPulse, 9600ul }, std::pair { frames::secondWrite, 19200ul } }) {
        const serial_native::Handle port = openConfigured(baud);
        if (port == serial_native::invalidHandle)
            return;
        WT_CHECK(writeAll(port, bytes));
        // The device is asked only after the port is closed; the pause gives the bytes time to
        // leave first.
        Sleep(50);
        serial_native::closePort(port);
        WT_CHECK_EQ(deviceReceives(bytes.size()), bytes);
    }
}

// A device that takes no more: the write gives up at its time-out, short of the whole.
void aWriteThatCannotFinishStopsShort()
{
    const serial_native::Handle port = openConfigured(9600);
    if (port == serial_native::invalidHandle)
        return;
    const std::string flood(frames::floodBytes, 'z');
    // Calls writePort directly, since writeAll would hide how many bytes were taken. Nobody asks
    // the device to read meanwhile.
    const serial_native::Transfer sent
        = serial_native::writePort(port, flood.data(), static_cast<unsigned long>(flood.size()));
    WT_CHECK(!sent.ok || sent.bytes < flood.size());
    WT_CHECK(sent.bytes < flood.size());
    serial_native::closePort(port);
    // Takes away the part of the flood that did get through before the port is opened again.
    deviceDrains();
    const serial_native::Handle again = openConfigured(9600);
    if (again != serial_native::invalidHandle)
        serial_native::closePort(again);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: serial_port_test PORT (under serial_peer.py)\n");
        return 2;
    }
    portName = argv[1];
    portIsListed();
    settingsAreTheLinesAndTimeOuts();
    bytesGoBothWaysUnchanged();
    aSilentPortReadsNothingAtOnce();
    openingPurgesWhatArrivedBefore();
    aClosedPortOpensAgain();
    aPortNotOnThisPcIsMissing();
    writesOnceAtEachRate();
    aWriteThatCannotFinishStopsShort();
    // Comes after all the tests, since their device steps need the peer to answer.
    peer("end");
    return tavlo::wintest::finish("serial_port");
}
