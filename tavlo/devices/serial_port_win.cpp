#include "tavlo/devices/serial_port.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

// QueryDosDeviceW's buffer: 65536 UTF-16 units (128 KiB), enough for every device name.
constexpr DWORD serialWinListUnits = 65536;

HANDLE serialWinHandle(WinSerial::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

WinSerialException serialWinMissing(const QString& name)
{
    return WinSerialException(
        QStringLiteral("missing"), name + QStringLiteral(": cannot open (not on this PC)"));
}

// Closes a handle whose set-up failed and raises the failure of `step` with the code read before.
[[noreturn]] void serialWinFailSetup(HANDLE handle, const QString& name, const char* step, DWORD code)
{
    CloseHandle(handle);
    throw WinSerialException(QStringLiteral("other"),
        QStringLiteral("%1: %2 (%3)").arg(name, QLatin1String(step)).arg(static_cast<qulonglong>(code)));
}

} // namespace

QStringList WinSerial::ports()
{
    // Zeroed, and freed on every path with the vector.
    std::vector<wchar_t> buffer(serialWinListUnits, L'\0');
    const DWORD stored = QueryDosDeviceW(nullptr, buffer.data(), serialWinListUnits);
    if (stored == 0)
        return {};
    QStringList names;
    DWORD start = 0;
    for (DWORD i = 0; i <= stored && i < serialWinListUnits; ++i) {
        if (i == stored || buffer[i] == L'\0') {
            if (i > start)
                names << QString::fromWCharArray(buffer.data() + start, static_cast<qsizetype>(i - start));
            start = i + 1;
        }
    }
    return portList(names, { QStringLiteral("COM") });
}

WinSerial WinSerial::open(const QString& name, int baud)
{
    const std::wstring path = L"\\\\.\\" + name.toStdWString();
    const HANDLE handle
        = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before anything else can overwrite it.
        const DWORD code = GetLastError();
        const bool listed = ports().contains(name.trimmed().toUpper());
        if (!listed || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            throw serialWinMissing(name);
        if (code == 0 || code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
            throw WinSerialException(
                QStringLiteral("busy"), name + QStringLiteral(": cannot open (in use by another program)"));
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("%1: cannot open (error %2)").arg(name).arg(static_cast<qulonglong>(code)));
    }

    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &dcb))
        serialWinFailSetup(handle, name, "GetCommState", GetLastError());
    dcb.BaudRate = static_cast<DWORD>(baud);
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
        serialWinFailSetup(handle, name, "SetCommState", GetLastError());

    // Reads return at once with what has arrived; a write gives up after 1000 ms.
    COMMTIMEOUTS timeouts;
    ZeroMemory(&timeouts, sizeof timeouts);
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(writeTimeoutMs);
    SetCommTimeouts(handle, &timeouts);
    PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
    return WinSerial(reinterpret_cast<Handle>(handle), name);
}

void WinSerial::write(const QByteArray& bytes)
{
    if (!isOpen())
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(ERROR_INVALID_HANDLE));
    const DWORD length = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(serialWinHandle(_handle), bytes.constData(), length, &written, nullptr)) {
        const DWORD code = GetLastError();
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(static_cast<qulonglong>(code)));
    }
    // A write that timed out succeeds with fewer bytes written.
    if (written != length)
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("write incomplete (%1 of %2 bytes)")
                .arg(static_cast<qulonglong>(written))
                .arg(static_cast<qulonglong>(length)));
}

QByteArray WinSerial::readAvailable()
{
    try {
        return read();
    } catch (const WinSerialException&) {
        return {};
    }
}

QByteArray WinSerial::read()
{
    if (!isOpen())
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(ERROR_INVALID_HANDLE));
    char buffer[readLimit];
    DWORD got = 0;
    // An adapter pulled out fails every read from then on.
    if (!ReadFile(serialWinHandle(_handle), buffer, static_cast<DWORD>(readLimit), &got, nullptr))
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(GetLastError()));
    return QByteArray(buffer, static_cast<qsizetype>(got));
}

bool WinSerial::waitReadable(int ms)
{
    // Reads return at once here (no read time-out is set): a plain pause keeps a loop from spinning.
    Sleep(static_cast<DWORD>(ms));
    return isOpen();
}

int WinSerial::close()
{
    if (!isOpen())
        return 0;
    const HANDLE handle = serialWinHandle(std::exchange(_handle, invalidHandle));
    return CloseHandle(handle);
}

} // namespace tavlo
