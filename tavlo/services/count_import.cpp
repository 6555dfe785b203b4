#include "tavlo/services/count_import.h"

#include "tavlo/services/background_job.h"
#include "tavlo/services/csv_import.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/sheet_limits.h"
#include "tavlo/services/xlsx_reader.h"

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

SheetData countReadCsv(const QByteArray& bytes, const SheetLimits& limits)
{
    const QString text = CsvImport::decode(bytes);
    if (text.contains(QChar(u'\0')))
        throw CountFileException(CountFileError::damaged);
    SheetData sheet;
    int number = 0;
    qsizetype cells = 0;
    CsvImport::parseRecords(
        text,
        [&](QStringList& record) {
            ++number;
            if (!isNonBlankRow(record))
                return;
            cells += record.size();
            if (sheet.rows.size() >= limits.rows || cells > limits.cells)
                throw CountFileException(CountFileError::tooLarge);
            sheet.rows.append({ number, std::move(record) });
        },
        limits.recordFields);
    return sheet;
}

} // namespace

SheetData CountImport::read(const QByteArray& bytes, const SheetLimits& limits)
{
    if (bytes.size() >= 8 && countStartsWith(bytes, { 0xD0, 0xCF, 0x11, 0xE0 }))
        throw CountFileException(CountFileError::legacyExcel);
    if (bytes.size() > limits.fileBytes)
        throw CountFileException(CountFileError::tooLarge);
    if (countStartsWith(bytes, { 'P', 'K' })) {
        try {
            return XlsxReader::read(bytes, limits);
        } catch (const KindedError& e) {
            if (e.kind() == ErrorKind::format)
                throw CountFileException(CountFileError::damaged);
            throw;
        }
    }
    return countReadCsv(bytes, limits);
}

QFuture<SheetData> CountImport::load(QByteArray bytes)
{
    return runInBackground([bytes = std::move(bytes)] { return read(bytes); });
}

} // namespace tavlo
