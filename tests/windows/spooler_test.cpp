// The spooler's calls under Wine, whose spooler hands jobs to the CUPS scheduler of
// scripts/test-printers.sh: the printers and their records, a raw job's bytes arriving unchanged,
// and the failures of a printer that is not there.

#include "harness.h"

#include "tavlo/devices/win_raw_printer_native.h"
#include "tavlo/services/win_printers_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tavlo;

std::wstring environment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

std::wstring rawQueue;
// The folder the queues' backend writes each job to, as "<job id>.pdf".
std::wstring jobsFolder;

std::set<std::wstring> jobFiles()
{
    std::set<std::wstring> files;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((jobsFolder + L"\\*.pdf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.insert(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

std::string fileBytes(const std::wstring& path)
{
    const HANDLE file
        = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The bytes of the first job file that was not among `before`, waiting for the scheduler to write
// it (the backend moves it into place whole); empty after thirty seconds.
std::string nextJob(const std::set<std::wstring>& before)
{
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end) {
        for (const std::wstring& name : jobFiles()) {
            if (!before.count(name))
                return fileBytes(jobsFolder + L"\\" + name);
        }
        Sleep(20);
    }
    return {};
}

void theQueuesAreListedWithTheirPorts()
{
    WT_CHECK(spool_native::spoolerProblem() == nullptr);
    const spool_native::Installed installed = spool_native::installedPrinters();
    WT_CHECK_NUM(installed.error, 0ul);
    for (const wchar_t* queue : { L"TavloTest", L"TavloA4" })
        WT_CHECK(std::find(installed.names.begin(), installed.names.end(), queue) != installed.names.end());
    // The default is one of them or none, the same through either part.
    WT_CHECK(installed.defaultName.empty()
        || std::find(installed.names.begin(), installed.names.end(), installed.defaultName)
            != installed.names.end());
    WT_CHECK(raw_spool::defaultPrinter() == installed.defaultName);

    const std::vector<std::wstring> ports = spool_native::localPortTexts();
    WT_CHECK(std::find(ports.begin(), ports.end(), L"CUPS:" + rawQueue) != ports.end());
}

void aPrinterIsReadOrIsNotThere()
{
    const std::optional<spool_native::Printer> printer = spool_native::queryPrinter(rawQueue);
    if (!WT_CHECK(printer.has_value()))
        return;
    WT_CHECK(printer->readable);
    WT_CHECK(printer->port == L"CUPS:" + rawQueue);
    for (const wchar_t* name : { L"TavloNoSuchQueue", L"" })
        WT_CHECK(!spool_native::queryPrinter(name).has_value());
}

void aRawJobArrivesUnchanged()
{
    // The drawer's pulse, and bytes that a driver would not pass on as they are.
    const std::string jobs[]
        = { std::string("\x1b\x70\x00\x19\xfa", 5), std::string("\x1b@\x1d\x56\x41\x10\r\n\x00\xff", 10) };
    for (const std::string& bytes : jobs) {
        const std::set<std::wstring> before = jobFiles();
        const raw_spool::RawJob job = raw_spool::writeRaw(
            rawQueue, L"QUV Tavlo drawer", bytes.data(), static_cast<unsigned long>(bytes.size()));
        WT_CHECK(job.failed == raw_spool::Step::none);
        WT_CHECK_NUM(job.written, static_cast<unsigned long>(bytes.size()));
        WT_CHECK_EQ(nextJob(before), bytes);
    }
}

void aPrinterThatIsNotThereFailsToOpen()
{
    for (const wchar_t* name : { L"TavloNoSuchQueue", L"" }) {
        const raw_spool::RawJob job = raw_spool::writeRaw(name, L"QUV Tavlo drawer", "x", 1);
        WT_CHECK(job.failed == raw_spool::Step::openPrinter);
    }
}

} // namespace

int wmain()
{
    rawQueue = environment(L"TAVLO_TEST_PRINTER");
    std::wstring out = environment(L"TAVLO_TEST_PRINTER_OUT");
    if (rawQueue.empty() || out.empty()) {
        std::fprintf(stderr, "spooler_test: run it under scripts/test-printers.sh\n");
        return 2;
    }
    // The Unix folder as Wine's drive Z: shows it.
    std::replace(out.begin(), out.end(), L'/', L'\\');
    jobsFolder = L"Z:" + out;
    theQueuesAreListedWithTheirPorts();
    aPrinterIsReadOrIsNotThere();
    aRawJobArrivesUnchanged();
    aPrinterThatIsNotThereFailsToOpen();
    return tavlo::wintest::finish("spooler");
}
