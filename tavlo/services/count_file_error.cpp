/*
 * Pairs each reason for a failed spreadsheet read with a fixed message for the base class and
 * keeps the reason itself, so handlers can branch on the value.
 */
#include "tavlo/services/count_file_error.h"

namespace tavlo {

namespace {

QString countFileMessage(CountFileError error)
{
    switch (error) {
    case CountFileError::legacyExcel:
        return QStringLiteral("spreadsheet file: old binary or encrypted workbook");
    case CountFileError::damaged:
        return QStringLiteral("spreadsheet file: damaged or not a spreadsheet");
    case CountFileError::tooLarge:
        return QStringLiteral("spreadsheet file: beyond the size limits");
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return QStringLiteral("spreadsheet file: unreadable");
}

} // namespace

CountFileException::CountFileException(CountFileError error)
    : AppError(countFileMessage(error))
    , _error(error)
{
}

} // namespace tavlo
