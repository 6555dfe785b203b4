// The XML of a workbook without the archive around it: the input is split at the byte 01 into the
// workbook, its relationships, the shared strings and the worksheets, which are packed into a
// sound archive, so every run reaches the XML handling.
#include "spreadsheet_fuzz_common.h"
#include "tavlo/services/count_import.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstddef>
#include <cstdint>

using namespace tavlo;

namespace {

QByteArray packParts(const QList<QByteArray>& parts)
{
    static const char* const names[] = { "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
        "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
        "XL\\Worksheets\\Sheet3.xml", "_rels/.rels" };
    QByteArray zipped;
    QBuffer buffer(&zipped);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        fuzz::spreadsheetFuzzFail("cannot pack");
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(names)); ++i) {
        QuaZipFile file(&zip);
        // Stored: packing stays cheap, and the reader unpacks it like any other entry.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(names[i])), nullptr, 0, 0, 0))
            fuzz::spreadsheetFuzzFail("cannot pack a part");
        file.write(parts[i]);
        file.close();
    }
    zip.close();
    return zipped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureSpreadsheetFuzzApp();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\x01');
    const SheetLimits limits = fuzz::spreadsheetFuzzLimits();
    try {
        const SheetData sheet = CountImport::read(packParts(parts), limits);
        fuzz::checkSheet(sheet, true, limits);
    } catch (const CountFileException&) {
    }
    return 0;
}
