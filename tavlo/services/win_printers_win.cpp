#include "tavlo/services/win_printers.h"

#include "tavlo/core/app_error.h"

#include <QTimeZone>

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace tavlo {

namespace {

using SpoolOpenPrinter = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
using SpoolClosePrinter = BOOL(WINAPI*)(HANDLE);
using SpoolGetPrinter = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
using SpoolEnumJobs = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
using SpoolEnumPrinters = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

// The spooler's functions, bound by name once and kept for the life of the process.
struct SpoolFunctions {
    SpoolOpenPrinter openPrinter = nullptr;
    SpoolClosePrinter closePrinter = nullptr;
    SpoolGetPrinter getPrinter = nullptr;
    SpoolEnumJobs enumJobs = nullptr;
    SpoolEnumPrinters enumPrinters = nullptr;
};

// An entry of the library as the type it has; through the generic function type, since the
// system's own type for an entry says nothing of it.
template <typename Fn> Fn spoolEntry(HMODULE library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const SpoolFunctions& spoolFunctions()
{
    static const SpoolFunctions functions = [] {
        HMODULE lib = LoadLibraryW(L"winspool.drv");
        if (!lib)
            throw AppError(QStringLiteral("winspool.drv could not be loaded"));
        SpoolFunctions f;
        f.openPrinter = spoolEntry<SpoolOpenPrinter>(lib, "OpenPrinterW");
        f.closePrinter = spoolEntry<SpoolClosePrinter>(lib, "ClosePrinter");
        f.getPrinter = spoolEntry<SpoolGetPrinter>(lib, "GetPrinterW");
        f.enumJobs = spoolEntry<SpoolEnumJobs>(lib, "EnumJobsW");
        f.enumPrinters = spoolEntry<SpoolEnumPrinters>(lib, "EnumPrintersW");
        if (!f.openPrinter || !f.closePrinter || !f.getPrinter || !f.enumJobs || !f.enumPrinters)
            throw AppError(QStringLiteral("winspool.drv lacks a spooler function"));
        return f;
    }();
    return functions;
}

QString spoolText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

QDateTime spoolTime(const SYSTEMTIME& t)
{
    return QDateTime(
        QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds), Qt::UTC);
}

QList<WinPrintJob> spoolJobs(const SpoolFunctions& f, HANDLE printer, DWORD count)
{
    DWORD needed = 0;
    DWORD returned = 0;
    f.enumJobs(printer, 0, count, 1, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!f.enumJobs(printer, 0, count, 1, buffer.data(), needed, &needed, &returned))
        return {};
    QList<WinPrintJob> jobs;
    const auto* records = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        WinPrintJob job;
        job.id = records[i].JobId;
        job.document = spoolText(records[i].pDocument);
        job.status = records[i].Status;
        job.submitted = spoolTime(records[i].Submitted);
        jobs << job;
    }
    return jobs;
}

} // namespace

std::optional<WinPrinterInfo> WinPrinters::querySync(const QString& name)
{
    const SpoolFunctions& f = spoolFunctions();
    std::wstring wide = name.toStdWString();
    HANDLE printer = nullptr;
    if (!f.openPrinter(wide.data(), &printer, nullptr))
        return std::nullopt;
    struct Closer {
        const SpoolFunctions& f;
        HANDLE handle;
        ~Closer() { f.closePrinter(handle); }
    } closer { f, printer };

    WinPrinterInfo info;
    info.name = name;
    DWORD needed = 0;
    f.getPrinter(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !f.getPrinter(printer, 2, buffer.data(), needed, &needed)) {
        // A printer that cannot be read is not known to be ready.
        info.status = WinPrinterInfo::statusNotAvailable;
        return info;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    info.port = spoolText(record->pPortName);
    info.status = record->Status;
    info.attributes = record->Attributes;
    if (record->cJobs >= 1)
        info.jobs = spoolJobs(f, printer, record->cJobs);
    return info;
}

QSet<QString> WinPrinters::printerPortsSync()
{
    const SpoolFunctions& f = spoolFunctions();
    DWORD needed = 0;
    DWORD returned = 0;
    f.enumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!f.enumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned))
        return {};
    QSet<QString> ports;
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        if (records[i].pPortName)
            ports |= portsOf(spoolText(records[i].pPortName));
    }
    return ports;
}

QList<InstalledPrinter> WinPrinters::installedSync()
{
    const SpoolFunctions& f = spoolFunctions();
    using SpoolGetDefault = BOOL(WINAPI*)(LPWSTR, LPDWORD);
    static const auto getDefault
        = spoolEntry<SpoolGetDefault>(GetModuleHandleW(L"winspool.drv"), "GetDefaultPrinterW");
    QString defaultName;
    if (getDefault) {
        DWORD length = 0;
        getDefault(nullptr, &length);
        if (length > 0) {
            std::vector<wchar_t> name(length);
            if (getDefault(name.data(), &length))
                defaultName = spoolText(name.data());
        }
    }
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    f.enumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!f.enumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &returned))
        throw AppError(QStringLiteral("EnumPrintersW failed: %1").arg(GetLastError()));
    QList<InstalledPrinter> out;
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        InstalledPrinter printer;
        printer.id = spoolText(records[i].pPrinterName);
        printer.name = printer.id;
        printer.isDefault
            = !defaultName.isEmpty() && printer.id.compare(defaultName, Qt::CaseInsensitive) == 0;
        out << printer;
    }
    return out;
}

WinPrinters::QueueCommand WinPrinters::queueCommand(const QString& name)
{
    return { QStringLiteral("rundll32.exe"),
        { QStringLiteral("printui.dll,PrintUIEntry"), QStringLiteral("/o"), QStringLiteral("/n"), name } };
}

} // namespace tavlo
