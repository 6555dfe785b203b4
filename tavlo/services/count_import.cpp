/*
 * Turns the bytes of a picked file into rows. countIsWorkbook looks at the leading bytes and the
 * file size first, for read and readRows alike. Workbooks are then read whole, while CSV text is
 * decoded and parsed record by record, with the limits checked as it goes. read collects the rows,
 * readRows passes them to a callback, and load runs read in the background.
 */
#include "tavlo/services/count_import.h"

#include "tavlo/services/background_job.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/sheet_limits.h"
#include "tavlo/services/xlsx_reader.h"

#include <algorithm>

namespace tavlo {

namespace {

bool countStartsWith(const QByteArray& bytes, std::initializer_list<quint8> lead)
{
    if (bytes.size() < qsizetype(lead.size()))
        return false;
    qsizetype i = 0;
    for (quint8 b : lead) {
        if (quint8(bytes.at(i++)) != b)
            return false;
    }
    return true;
}

// Lines of `text`, a CR LF pair one line break: no more records than that.
qsizetype countLines(QStringView text)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A CR counts only when no LF follows, so a CR LF pair is counted once, at its LF. Breaks
        // inside quoted cells count as well, which can make the result larger than the number of
        // records, never smaller.
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++breaks;
    }
    return breaks + 1;
}

// The CSV text's non-blank rows, each handed to `take` as soon as it is read.
void countReadCsv(QByteArray bytes, const SheetLimits& limits, const std::function<void(qsizetype)>& sized,
    const std::function<void(SheetRow&)>& take)
{
    const QString text = CsvImport::decode(bytes);
    // Lets go of this function's hold on the bytes before the rows are produced. The memory is
    // freed only if no other copy shares it, as when readRows was handed the sole one.
    bytes.clear();
    if (text.contains(QChar(u'\0')))
        throw CountFileException(CountFileError::damaged);
    if (sized)
        sized(std::min(countLines(text), limits.rows));
    int number = 0;
    qsizetype rows = 0;
    qsizetype cells = 0;
    CsvImport::parseRecords(
        text,
        [&](QStringList& record) {
            // Counted before the blank check, so a skipped blank record still uses up a number and
            // later rows keep their place in the file.
            ++number;
            if (!isNonBlankRow(record))
                return;
            cells += record.size();
            // The row count is compared before it grows: with a limit of 2, the third non-blank
            // row throws. Cells already include this row, and reaching their limit exactly is
            // allowed. Rows before the failing one have been handed to the callback by then, so a
            // consumer must be ready to drop them.
            if (rows++ >= limits.rows || cells > limits.cells)
                throw CountFileException(CountFileError::tooLarge);
            SheetRow row { number, std::move(record) };
            take(row);
        },
        limits.recordFields);
}

// Whether the bytes are a workbook; throws for an old one and for a file beyond the limits.
bool countIsWorkbook(const QByteArray& bytes, const SheetLimits& limits)
{
    // Tested ahead of the size, so an old workbook is reported as such even when it is also too
    // large.
    if (bytes.size() >= 8 && countStartsWith(bytes, { 0xD0, 0xCF, 0x11, 0xE0 }))
        throw CountFileException(CountFileError::legacyExcel);
    if (bytes.size() > limits.fileBytes)
        throw CountFileException(CountFileError::tooLarge);
    return countStartsWith(bytes, { 'P', 'K' });
}

SheetData countReadWorkbook(const QByteArray& bytes, const SheetLimits& limits)
{
    try {
        return XlsxReader::read(bytes, limits);
    } catch (const KindedError& e) {
        if (e.kind() == ErrorKind::format)
            throw CountFileException(CountFileError::damaged);
        // Rethrows the same exception object, so the other kinds of error keep their type.
        throw;
    }
}

} // namespace

SheetData CountImport::read(const QByteArray& bytes, const SheetLimits& limits)
{
    if (countIsWorkbook(bytes, limits))
        return countReadWorkbook(bytes, limits);
    SheetData sheet;
    countReadCsv(bytes, limits, {}, [&sheet](SheetRow& row) { sheet.rows.append(std::move(row)); });
    return sheet;
}

void CountImport::readRows(QByteArray bytes, const SheetLimits& limits,
    const std::function<void(SheetRow&)>& take, const std::function<void(qsizetype)>& sized)
{
    if (countIsWorkbook(bytes, limits)) {
        SheetData sheet = countReadWorkbook(bytes, limits);
        bytes.clear();
        if (sized)
            sized(sheet.rows.size());
        for (SheetRow& row : sheet.rows) {
            take(row);
            // Releases whatever the callback left of the row, so the sheet shrinks while the
            // consumer's own data grows.
            row = {};
        }
        return;
    }
    countReadCsv(std::move(bytes), limits, sized, take);
}

QFuture<SheetData> CountImport::load(QByteArray bytes)
{
    return runInBackground([bytes = std::move(bytes)] { return read(bytes); });
}

} // namespace tavlo
