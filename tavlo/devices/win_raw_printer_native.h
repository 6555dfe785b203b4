#pragma once

#include <string>

namespace tavlo::raw_spool {

// The spooler's calls of a raw job on Windows, in plain types, built and tested without the
// toolkit. The functions are bound by name in "winspool.drv" on first use; one that is missing
// fails its step.

enum class Step { none, openPrinter, startDoc, startPage, writePrinter };

struct RawJob {
    // The step that failed; `none` when the job was handed to the spooler whole.
    Step failed = Step::none;
    // What WritePrinter took; fewer than the bytes given fails the write step too.
    unsigned long written = 0;
    bool shortWrite = false;
};

// One job of data type RAW named `document` with the bytes on `printer`. A started job is ended
// on every path, except after a short write: part of a command would leave the printer waiting
// for the rest and eat the start of the next job, so that job is dropped (aborted) instead.
RawJob writeRaw(
    const std::wstring& printer, const std::wstring& document, const char* data, unsigned long length);

// The system's default printer; empty when there is none or it cannot be read.
std::wstring defaultPrinter();

} // namespace tavlo::raw_spool
