#pragma once

#include <QtGlobal>

namespace tavlo {

// What the spreadsheet readers accept before they give up with CountFileError::tooLarge. A shop's
// biggest real files (100,000 items with nine columns: a worksheet part of about 35 MB) stay well
// below every default; the limits are there so that a hostile or broken file cannot take the
// machine's memory or more than a few seconds of the worker's time. Tests pass smaller ones.
struct SheetLimits {
    // The picked file itself, CSV text or workbook.
    qint64 fileBytes = qint64(64) << 20;
    // Rows kept from one sheet: Excel's own row limit.
    qsizetype rows = 1'048'576;
    // Cells kept from one sheet, the padding of short rows included.
    qsizetype cells = qsizetype(1) << 22;
    // Fields of one CSV record: as many as Excel has columns (A to XFD).
    qsizetype recordFields = 16'384;

    // Workbooks: entries in the archive, the unpacked size of one part and of all parts read
    // together (counted while unpacking, not only taken from the sizes the archive claims), and
    // shared strings.
    int zipEntries = 10'000;
    qint64 partBytes = qint64(64) << 20;
    qint64 unpackedBytes = qint64(128) << 20;
    qsizetype sharedStrings = qsizetype(1) << 22;
    // XML elements of all parts read together: the parser's time grows with them (about a third
    // of a microsecond each), so this bounds a read to a few seconds. The big items list above
    // has about 3 million.
    qint64 xmlElements = 4'000'000;
};

} // namespace tavlo
