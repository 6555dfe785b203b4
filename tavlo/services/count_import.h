#pragma once

#include "tavlo/services/count_file_error.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/services/sheet_limits.h"

#include <QByteArray>
#include <QFuture>

namespace tavlo {

// The first step of every spreadsheet import: the picked file's bytes become one SheetData.
class CountImport {
public:
    CountImport() = delete;

    // read() on a background worker of its own. A CountFileException, like any other error of the
    // worker, reaches the caller through the future with its type intact.
    static QFuture<SheetData> load(QByteArray bytes);

    // Chooses the reader by the leading bytes: D0 CF 11 E0 (8 bytes or more) is an old or
    // encrypted workbook (legacyExcel), "PK" a workbook (format errors become damaged), anything
    // else CSV text (a U+0000 in it is damaged). A file beyond SheetLimits is tooLarge.
    static SheetData read(const QByteArray& bytes, const SheetLimits& limits = {});
};

} // namespace tavlo
