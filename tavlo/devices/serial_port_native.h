#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavlo::serial_native {

// The Windows calls of the serial port, in plain types: the port's own rules and texts sit above
// this layer, which is built and tested alone. Handles are the system's as integers; codes are the
// system's error codes, read right after the failed call.
using Handle = std::intptr_t;
inline constexpr Handle invalidHandle = -1;

struct Opened {
    Handle handle = invalidHandle;
    unsigned long code = 0;
};
// Opens "\\.\<name>" for reading and writing, shared with no one.
Opened openPort(const std::wstring& name);

enum class OpenFault { missing, busy, other };
// What a failed open means: a port the system does not list, or a name that leads nowhere, is
// missing; a port held by anyone (this program included) is busy.
OpenFault openFault(unsigned long code, bool listed);

struct Setup {
    // Null when every step succeeded; otherwise the call that failed, with its code.
    const char* failedStep = nullptr;
    unsigned long code = 0;
};
// 8 data bits, no parity, one stop bit at `baud`, binary, DTR and RTS held on, no flow control;
// reads return at once with what has arrived, a write gives up after `writeTimeoutMs`; both
// buffers purged. A failure leaves the handle open for the caller to close.
Setup configurePort(Handle handle, unsigned long baud, unsigned long writeTimeoutMs);

struct Transfer {
    bool ok = false;
    unsigned long bytes = 0;
    unsigned long code = 0;
};
// A write that timed out succeeds with fewer bytes written.
Transfer writePort(Handle handle, const char* data, unsigned long length);
Transfer readPort(Handle handle, char* buffer, unsigned long capacity);
// The system's result: non-zero when the handle was closed.
int closePort(Handle handle);

// Every name the system's device name space holds (COM ports among them); empty when it cannot
// be listed.
std::vector<std::wstring> dosDeviceNames();

} // namespace tavlo::serial_native
