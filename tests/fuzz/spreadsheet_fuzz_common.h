#pragma once

#include "tavlo/services/count_file_error.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/services/sheet_limits.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

// Shared by the spreadsheet fuzz targets: smaller limits than the program's, so that a few bytes
// that unpack far cannot make one run slow, and the checks every read result must pass.
namespace tavlo::fuzz {

inline SheetLimits spreadsheetFuzzLimits()
{
    SheetLimits limits;
    limits.fileBytes = 1 << 20;
    limits.rows = 20'000;
    limits.cells = 100'000;
    limits.recordFields = 2'000;
    limits.zipEntries = 200;
    limits.partBytes = 4 << 20;
    limits.unpackedBytes = 8 << 20;
    limits.sharedStrings = 50'000;
    limits.xmlElements = 300'000;
    return limits;
}

[[noreturn]] inline void spreadsheetFuzzFail(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Rows are non-blank, in file order for CSV, and no wider than the kept columns for workbooks.
inline void checkSheet(const SheetData& sheet, bool workbook, const SheetLimits& limits)
{
    if (sheet.rows.size() > limits.rows)
        spreadsheetFuzzFail("more rows than the limit");
    int previous = 0;
    for (const SheetRow& row : sheet.rows) {
        if (!isNonBlankRow(row.cells))
            spreadsheetFuzzFail("a blank row was kept");
        if (workbook && row.cells.size() > 64)
            spreadsheetFuzzFail("a column beyond BL was kept");
        if (!workbook && row.number <= previous)
            spreadsheetFuzzFail("CSV rows out of order");
        previous = row.number;
    }
    if (!workbook && (!sheet.name.isEmpty() || !sheet.otherSheets.isEmpty()))
        spreadsheetFuzzFail("CSV with a sheet name");
}

inline void ensureSpreadsheetFuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace tavlo::fuzz
