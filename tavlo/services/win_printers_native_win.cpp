/*
 * Asks the Windows spooler for printers, their jobs and the installed list, and copies the answers
 * into plain strings and numbers. The three queries first fetch one shared table of function
 * pointers, bound on first use; a table with a problem text ends the query early with an empty or
 * error result. Lists and records are read in two steps: a first call tells the size in bytes, a
 * second fills a buffer of that size. The records hold pointers into that buffer, so texts are
 * copied out before it goes.
 */
#include "tavlo/services/win_printers_native.h"

#include <windows.h>
#include <winspool.h>

namespace tavlo::spool_native {

namespace {

using SpoolOpenPrinter = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
using SpoolClosePrinter = BOOL(WINAPI*)(HANDLE);
using SpoolGetPrinter = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
using SpoolEnumJobs = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
using SpoolEnumPrinters = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
using SpoolGetDefault = BOOL(WINAPI*)(LPWSTR, LPDWORD);

// Entries stay null until bound. `problem` is null once the five entries the queries depend on are
// there, and callers test it before they use a pointer. `getDefault` may be null even then, so it
// needs a test of its own.
struct SpoolFunctions {
    const char* problem = nullptr;
    SpoolOpenPrinter openPrinter = nullptr;
    SpoolClosePrinter closePrinter = nullptr;
    SpoolGetPrinter getPrinter = nullptr;
    SpoolEnumJobs enumJobs = nullptr;
    SpoolEnumPrinters enumPrinters = nullptr;
    SpoolGetDefault getDefault = nullptr;
};

// An entry of the library as the type it has; through the generic function type, since the
// system's own type for an entry says nothing of it.
template <typename Fn> Fn spoolEntry(HMODULE library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const SpoolFunctions& spoolFunctions()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // library is not freed afterwards, since the pointers kept here are valid only while it stays
    // loaded.
    static const SpoolFunctions functions = [] {
        SpoolFunctions f;
        HMODULE lib = LoadLibraryW(L"winspool.drv");
        if (!lib) {
            f.problem = "winspool.drv could not be loaded";
            return f;
        }
        f.openPrinter = spoolEntry<SpoolOpenPrinter>(lib, "OpenPrinterW");
        f.closePrinter = spoolEntry<SpoolClosePrinter>(lib, "ClosePrinter");
        f.getPrinter = spoolEntry<SpoolGetPrinter>(lib, "GetPrinterW");
        f.enumJobs = spoolEntry<SpoolEnumJobs>(lib, "EnumJobsW");
        f.enumPrinters = spoolEntry<SpoolEnumPrinters>(lib, "EnumPrintersW");
        f.getDefault = spoolEntry<SpoolGetDefault>(lib, "GetDefaultPrinterW");
        if (!f.openPrinter || !f.closePrinter || !f.getPrinter || !f.enumJobs || !f.enumPrinters)
            f.problem = "winspool.drv lacks a spooler function";
        return f;
    }();
    return functions;
}

std::wstring spoolText(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

std::vector<Job> spoolJobs(const SpoolFunctions& f, HANDLE printer, DWORD count)
{
    DWORD needed = 0;
    DWORD returned = 0;
    // Without a buffer this call delivers no jobs; it is made for `needed`, the bytes that records
    // and their texts take together.
    f.enumJobs(printer, 0, count, 1, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    // Jobs may have been added since the size was asked; if the buffer is then too small, the call
    // fails and the list comes back empty.
    if (!f.enumJobs(printer, 0, count, 1, buffer.data(), needed, &needed, &returned))
        return {};
    std::vector<Job> jobs;
    const auto* records = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        const SYSTEMTIME& t = records[i].Submitted;
        jobs.push_back({ records[i].JobId, spoolText(records[i].pDocument), records[i].Status,
            { t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds } });
    }
    return jobs;
}

// The level 2 records of the printers `flags` selects; false when the listing failed.
bool spoolPrinters(const SpoolFunctions& f, DWORD flags, std::vector<BYTE>& buffer, DWORD& returned)
{
    DWORD needed = 0;
    returned = 0;
    f.enumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &returned);
    // The buffer belongs to the caller because the records' text pointers lead into it and must
    // still hold after the return.
    buffer.assign(needed, 0);
    if (needed == 0)
        return true;
    return f.enumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &returned) != FALSE;
}

} // namespace

const char* spoolerProblem()
{
    return spoolFunctions().problem;
}

std::optional<Printer> queryPrinter(const std::wstring& name)
{
    const SpoolFunctions& f = spoolFunctions();
    if (f.problem)
        return std::nullopt;
    // The open call takes a non-const pointer, so it gets a writable copy of the name.
    std::wstring wide = name;
    HANDLE handle = nullptr;
    // An empty name would open the spooler itself, not a printer.
    if (wide.empty() || !f.openPrinter(wide.data(), &handle, nullptr))
        return std::nullopt;
    Printer printer;
    DWORD needed = 0;
    f.getPrinter(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && f.getPrinter(handle, 2, buffer.data(), needed, &needed)) {
        const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        printer.readable = true;
        printer.port = spoolText(record->pPortName);
        printer.status = record->Status;
        printer.attributes = record->Attributes;
        // The job count from the record caps the listing, and the handle must still be open here.
        if (record->cJobs >= 1)
            printer.jobs = spoolJobs(f, handle, record->cJobs);
    }
    f.closePrinter(handle);
    return printer;
}

std::vector<std::wstring> localPortTexts()
{
    const SpoolFunctions& f = spoolFunctions();
    if (f.problem)
        return {};
    std::vector<BYTE> buffer;
    DWORD returned = 0;
    if (!spoolPrinters(f, PRINTER_ENUM_LOCAL, buffer, returned))
        return {};
    std::vector<std::wstring> ports;
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        // Records without a port text are left out, so the result can be shorter than the listing.
        if (records[i].pPortName)
            ports.push_back(records[i].pPortName);
    }
    return ports;
}

Installed installedPrinters()
{
    const SpoolFunctions& f = spoolFunctions();
    Installed installed;
    if (f.problem) {
        installed.error = ERROR_PROC_NOT_FOUND;
        return installed;
    }
    if (f.getDefault) {
        DWORD length = 0;
        // Asks for the length, which counts the closing null; 0 leaves `defaultName` empty and is
        // not reported as an error.
        f.getDefault(nullptr, &length);
        if (length > 0) {
            std::vector<wchar_t> name(length);
            if (f.getDefault(name.data(), &length))
                installed.defaultName = spoolText(name.data());
        }
    }
    std::vector<BYTE> buffer;
    DWORD returned = 0;
    if (!spoolPrinters(f, PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, buffer, returned)) {
        // Read straight after the failed listing, before another system call can replace the
        // thread's error code.
        installed.error = GetLastError();
        return installed;
    }
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        installed.names.push_back(spoolText(records[i].pPrinterName));
    return installed;
}

} // namespace tavlo::spool_native
