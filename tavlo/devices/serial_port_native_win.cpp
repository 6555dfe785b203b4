#include "tavlo/devices/serial_port_native.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tavlo::serial_native {

namespace {

// QueryDosDeviceW's buffer: 65536 UTF-16 units (128 KiB), enough for every device name.
constexpr DWORD serialNativeListUnits = 65536;

HANDLE serialNativeHandle(Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

Opened openPort(const std::wstring& name)
{
    const std::wstring path = L"\\\\.\\" + name;
    const HANDLE handle
        = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return { invalidHandle, GetLastError() };
    return { reinterpret_cast<Handle>(handle), 0 };
}

OpenFault openFault(unsigned long code, bool listed)
{
    if (!listed || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return OpenFault::missing;
    // A driver that refuses without a reason is taken as holding the port for someone else.
    if (code == 0 || code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
        return OpenFault::busy;
    return OpenFault::other;
}

Setup configurePort(Handle port, unsigned long baud, unsigned long writeTimeoutMs)
{
    const HANDLE handle = serialNativeHandle(port);
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &dcb))
        return { "GetCommState", GetLastError() };
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    // Binary, DTR and RTS held on, every other flag off: flags word 0x1011.
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.fDummy2 = 0;
    if (!SetCommState(handle, &dcb))
        return { "SetCommState", GetLastError() };

    COMMTIMEOUTS timeouts;
    ZeroMemory(&timeouts, sizeof timeouts);
    // MAXDWORD with zero totals: a read returns at once with what has arrived, even nothing.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = writeTimeoutMs;
    // A driver that refuses them keeps its own; the port is still used.
    SetCommTimeouts(handle, &timeouts);
    PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
    return {};
}

Transfer writePort(Handle handle, const char* data, unsigned long length)
{
    DWORD written = 0;
    if (!WriteFile(serialNativeHandle(handle), data, length, &written, nullptr))
        return { false, written, GetLastError() };
    return { true, written, 0 };
}

Transfer readPort(Handle handle, char* buffer, unsigned long capacity)
{
    DWORD got = 0;
    if (!ReadFile(serialNativeHandle(handle), buffer, capacity, &got, nullptr))
        return { false, got, GetLastError() };
    return { true, got, 0 };
}

int closePort(Handle handle)
{
    return CloseHandle(serialNativeHandle(handle));
}

std::vector<std::wstring> dosDeviceNames()
{
    // Zeroed, and freed on every path with the vector.
    std::vector<wchar_t> buffer(serialNativeListUnits, L'\0');
    const DWORD stored = QueryDosDeviceW(nullptr, buffer.data(), serialNativeListUnits);
    std::vector<std::wstring> names;
    DWORD start = 0;
    for (DWORD i = 0; i < stored && i < serialNativeListUnits; ++i) {
        if (buffer[i] == L'\0') {
            if (i > start)
                names.emplace_back(buffer.data() + start, i - start);
            start = i + 1;
        }
    }
    return names;
}

} // namespace tavlo::serial_native
