// CSV text: decoding, separator detection and parsing, and the rows read() keeps of them.
#include "spreadsheet_fuzz_common.h"
#include "tavlo/services/count_import.h"
#include "tavlo/services/csv_import.h"

#include <cstddef>
#include <cstdint>

using namespace tavlo;

// Reads the same bytes two ways, through decode and parse and then through read, and holds the two
// results against each other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureSpreadsheetFuzzApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = CsvImport::decode(bytes);
    // Decoding never fails and never makes more characters than bytes.
    if (text.size() > bytes.size())
        fuzz::spreadsheetFuzzFail("decoded text longer than its bytes");
    const QList<QStringList> records = CsvImport::parse(text);
    // Separators, quotes and line ends belong to the text but not to a cell, so the cells' total
    // may fall short of the text's length but must not pass it.
    qsizetype characters = 0;
    for (const QStringList& record : records) {
        if (record.isEmpty())
            fuzz::spreadsheetFuzzFail("a record without fields");
        for (const QString& cell : record)
            characters += cell.size();
    }
    if (characters > text.size())
        fuzz::spreadsheetFuzzFail("cells hold more characters than the text");
    // Input with either opening stops here, because the checks below hold for CSV alone:
    // checkSheet is told it is no workbook, and the rows are counted against parse's records.
    if (bytes.startsWith("PK") || bytes.startsWith("\xD0\xCF\x11\xE0"))
        return 0;
    const SheetLimits limits = fuzz::spreadsheetFuzzLimits();
    try {
        const SheetData sheet = CountImport::read(bytes, limits);
        fuzz::checkSheet(sheet, false, limits);
        // Blank records are left out of the count, since read drops them.
        qsizetype kept = 0;
        for (const QStringList& record : records)
            kept += isNonBlankRow(record) ? 1 : 0;
        if (sheet.rows.size() != kept)
            fuzz::spreadsheetFuzzFail("read kept other rows than parse gave");
    } catch (const CountFileException&) {
    }
    return 0;
}
