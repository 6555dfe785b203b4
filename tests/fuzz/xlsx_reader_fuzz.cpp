// Whole files into the reader as the imports hand them over: archives, damaged archives, anything.
#include "spreadsheet_fuzz_common.h"
#include "tavlo/services/count_import.h"

#include <cstddef>
#include <cstdint>

using namespace tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureSpreadsheetFuzzApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SheetLimits limits = fuzz::spreadsheetFuzzLimits();
    try {
        const SheetData sheet = CountImport::read(bytes, limits);
        fuzz::checkSheet(sheet, bytes.startsWith("PK"), limits);
    } catch (const CountFileException&) {
        // The one error read may raise; anything else escapes and is reported.
    }
    return 0;
}
