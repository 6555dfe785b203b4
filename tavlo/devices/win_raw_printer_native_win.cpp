/*
 * Hands bytes to the Windows print spooler as one RAW job and looks up the default printer's name.
 * Both entry points take their function pointers from one table filled on first use. A job runs
 * through open, start document, start page, write, end page, end document and close, and the step
 * that fails is named in the result. Ways out after the open close the handle, and those after the
 * document start also end or abort the document first.
 */
#include "tavlo/devices/win_raw_printer_native.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winspool.h>

#include <vector>

namespace tavlo::raw_spool {

namespace {

// The spooler's functions, bound by name in "winspool.drv" on first use; the library stays loaded
// for the life of the process. A function that is missing stays null and its step fails.
struct RawSpooler {
    using OpenPrinterFn = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
    using StartDocPrinterFn = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
    using HandleFn = BOOL(WINAPI*)(HANDLE);
    using WritePrinterFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
    using GetDefaultPrinterFn = BOOL(WINAPI*)(LPWSTR, LPDWORD);

    OpenPrinterFn openPrinter = nullptr;
    StartDocPrinterFn startDocPrinter = nullptr;
    HandleFn startPagePrinter = nullptr;
    WritePrinterFn writePrinter = nullptr;
    HandleFn endPagePrinter = nullptr;
    HandleFn endDocPrinter = nullptr;
    HandleFn abortPrinter = nullptr;
    HandleFn closePrinter = nullptr;
    GetDefaultPrinterFn getDefaultPrinter = nullptr;
};

// GetProcAddress gives null for a name the library lacks, and a null library gives null without
// asking, so callers need to test only the pointer. Nothing checks the name against `Fn`:
// signature and calling convention have to be kept matched by hand.
template <typename Fn> Fn rawSpoolerBind(HMODULE library, const char* name)
{
    // Through the generic function type: the system's own type for an entry says nothing of it.
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
                   : nullptr;
}

const RawSpooler& rawSpooler()
{
    // A local static is initialised once even when several threads arrive together. A failed load
    // is kept as well: the pointers then stay null until the process ends.
    static const RawSpooler spooler = [] {
        const HMODULE library = LoadLibraryW(L"winspool.drv");
        RawSpooler s;
        // Entries that take text have a wide form ending in W; those with only handles and bytes
        // have one plain name.
        s.openPrinter = rawSpoolerBind<RawSpooler::OpenPrinterFn>(library, "OpenPrinterW");
        s.startDocPrinter = rawSpoolerBind<RawSpooler::StartDocPrinterFn>(library, "StartDocPrinterW");
        s.startPagePrinter = rawSpoolerBind<RawSpooler::HandleFn>(library, "StartPagePrinter");
        s.writePrinter = rawSpoolerBind<RawSpooler::WritePrinterFn>(library, "WritePrinter");
        s.endPagePrinter = rawSpoolerBind<RawSpooler::HandleFn>(library, "EndPagePrinter");
        s.endDocPrinter = rawSpoolerBind<RawSpooler::HandleFn>(library, "EndDocPrinter");
        s.abortPrinter = rawSpoolerBind<RawSpooler::HandleFn>(library, "AbortPrinter");
        s.closePrinter = rawSpoolerBind<RawSpooler::HandleFn>(library, "ClosePrinter");
        s.getDefaultPrinter = rawSpoolerBind<RawSpooler::GetDefaultPrinterFn>(library, "GetDefaultPrinterW");
        return s;
    }();
    return spooler;
}

} // namespace

std::wstring defaultPrinter()
{
    const RawSpooler& spooler = rawSpooler();
    if (!spooler.getDefaultPrinter)
        return {};
    // Freed on every path with the vector.
    std::vector<wchar_t> buffer(512, L'\0');
    // Room in characters, the final null included, and the same as the buffer's length. A longer
    // name makes the call fail, so the result is empty rather than cut.
    DWORD size = 512;
    if (!spooler.getDefaultPrinter(buffer.data(), &size))
        return {};
    buffer.back() = L'\0';
    return buffer.data();
}

RawJob writeRaw(
    const std::wstring& printerName, const std::wstring& document, const char* data, unsigned long length)
{
    const RawSpooler& spooler = rawSpooler();
    RawJob job;
    // Tested before anything is opened, so that no job starts that could not be ended and closed.
    // AbortPrinter is not required, since the short write below has a fallback for it.
    if (!spooler.openPrinter || !spooler.startDocPrinter || !spooler.startPagePrinter || !spooler.writePrinter
        || !spooler.endPagePrinter || !spooler.endDocPrinter || !spooler.closePrinter) {
        job.failed = Step::openPrinter;
        return job;
    }

    // The buffers live until the function returns, whichever way it does.
    std::wstring name = printerName;
    // The spooler's parameters point to non-const data, so it gets copies instead of the caller's
    // const text and bytes.
    std::wstring docName = document;
    std::wstring dataType = L"RAW";
    std::vector<char> bytes(data, data + length);

    HANDLE printer = nullptr;
    // An empty name would open the spooler itself, not a printer.
    if (name.empty() || !spooler.openPrinter(name.data(), &printer, nullptr)) {
        job.failed = Step::openPrinter;
        return job;
    }
    DOC_INFO_1W info;
    info.pDocName = docName.data();
    info.pOutputFile = nullptr;
    info.pDatatype = dataType.data();
    // Level 1 says that the structure is a DOC_INFO_1. The answer is a job number, 0 on failure;
    // no document is open then, so only the handle is closed.
    if (spooler.startDocPrinter(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        spooler.closePrinter(printer);
        job.failed = Step::startDoc;
        return job;
    }
    // A document is open from here on, so it is ended before the handle is closed.
    if (!spooler.startPagePrinter(printer)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        job.failed = Step::startPage;
        return job;
    }
    DWORD written = 0;
    if (!spooler.writePrinter(printer, bytes.empty() ? nullptr : bytes.data(), length, &written)) {
        spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        job.failed = Step::writePrinter;
        return job;
    }
    job.written = written;
    // The call can succeed and still take less: 3 of 5 bytes give `written` 3, `shortWrite` true
    // and the step `writePrinter`.
    if (written != length) {
        job.shortWrite = true;
        job.failed = Step::writePrinter;
        if (spooler.abortPrinter)
            spooler.abortPrinter(printer);
        else
            spooler.endDocPrinter(printer);
        spooler.closePrinter(printer);
        return job;
    }
    // Closed in the reverse order of opening: page, document, handle. `failed` is still `none`,
    // which tells the caller that the write took all the bytes.
    spooler.endPagePrinter(printer);
    spooler.endDocPrinter(printer);
    spooler.closePrinter(printer);
    return job;
}

} // namespace tavlo::raw_spool
