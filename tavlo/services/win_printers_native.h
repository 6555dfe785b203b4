#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavlo::spool_native {

// The spooler's calls of the printer status on Windows, in plain types, built and tested without
// the toolkit. The functions are bound by name in "winspool.drv" once, for the life of the process.

// Why the spooler cannot be asked (the library or one of its functions is missing); null when it
// can.
const char* spoolerProblem();

// A time as the spooler gives it (UTC).
struct Time {
    unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// One job of a queue (JOB_INFO_1).
struct Job {
    unsigned long id = 0;
    std::wstring document;
    unsigned long status = 0;
    Time submitted;
};

// One printer's record (PRINTER_INFO_2) and its jobs.
struct Printer {
    // False when the printer opened but its record could not be read; the rest is then empty.
    bool readable = false;
    std::wstring port;
    unsigned long status = 0;
    unsigned long attributes = 0;
    std::vector<Job> jobs;
};

// The named printer; none when the spooler does not know it (or cannot be asked).
std::optional<Printer> queryPrinter(const std::wstring& name);

// The port texts of the local printers, in the spooler's order; empty on any failure.
std::vector<std::wstring> localPortTexts();

struct Installed {
    // The local printers and the connections, in the spooler's order.
    std::vector<std::wstring> names;
    std::wstring defaultName;
    // The listing failed with this system error (0 when it did not).
    unsigned long error = 0;
};
Installed installedPrinters();

} // namespace tavlo::spool_native
