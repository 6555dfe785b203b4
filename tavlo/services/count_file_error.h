#pragma once

#include "tavlo/db/app_error.h"

namespace tavlo {

// Why a picked spreadsheet file could not be read. The first two are the kinds the imports tell
// the user about; tooLarge is a file beyond SheetLimits.
enum class CountFileError {
    legacyExcel, // an old binary workbook (.xls) or an encrypted one
    damaged, // a workbook or text that cannot be read
    tooLarge,
};

// Raised by CountImport::read; the message is only for the log, ErrorText::countFile gives the
// sentence the user sees.
class CountFileException : public AppError {
public:
    explicit CountFileException(CountFileError error);
    CountFileError error() const noexcept { return _error; }

private:
    CountFileError _error;
};

} // namespace tavlo
