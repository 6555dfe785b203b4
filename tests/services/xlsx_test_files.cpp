/*
 * Builds ZIP archives and small XLSX packages entirely in memory. Sheet XML passes through
 * workbookParts, which turns it into named package parts, and zipOf then packs these into bytes.
 * zipOfPadded is a separate route for very large entries: deflatedPadding compresses the content
 * piecewise, and the finished stream goes into the archive without being compressed again.
 * Failures to open an archive or entry, or to set up compression, throw std::runtime_error.
 */
#include "xlsx_test_files.h"

#include <QBuffer>
#include <QHash>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

#include <stdexcept>

namespace tavlo::test {

namespace {

// A finished deflate stream with the CRC-32 of its uncompressed bytes; a raw ZIP entry needs both.
struct RawDeflate {
    QByteArray data;
    quint32 crc = 0;
};

// Feeds the head once, then spaces from one reused 1 MiB block, so the full content is never held
// in memory. `size` counts the head too and must not be smaller than it. The cache has no lock, so
// calls must not overlap across threads.
RawDeflate deflatedPadding(const QByteArray& head, qint64 size)
{
    static QHash<std::pair<QByteArray, qint64>, RawDeflate> made;
    if (const auto it = made.constFind({ head, size }); it != made.constEnd())
        return *it;
    z_stream z {};
    // Negative window bits give bare deflate data without the zlib header and trailer, the form
    // ZIP entries hold.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    const QByteArray spaces(1 << 20, ' ');
    QByteArray out;
    char chunk[1 << 16];
    uLong crc = crc32(0, nullptr, 0);
    // Counts only the spaces still owed. With a 100-byte head and a size of 2097252, `left` starts
    // at 2097152: one pass for the head, then two of 1048576 spaces, the second with Z_FINISH.
    qint64 left = size - head.size();
    bool first = true;
    int flush = Z_NO_FLUSH;
    do {
        const QByteArray& piece = first ? head : spaces;
        const qint64 n = first ? head.size() : std::min<qint64>(left, spaces.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        z.avail_in = uInt(n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(n));
        if (!first)
            left -= n;
        first = false;
        // Decided after the subtraction, so the last piece itself ends the stream; if the head
        // fills the whole size, that is the first pass.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk may mean more output is pending, so deflate runs again until
        // it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, flush);
            out.append(chunk, int(sizeof chunk - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    RawDeflate result { out, quint32(crc) };
    made.insert({ head, size }, result);
    return result;
}

const char* const relNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const docRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace

QByteArray zipOf(const QList<ZipEntry>& entries, bool store)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("zip create");
    for (const ZipEntry& e : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name), nullptr, 0, store ? 0 : Z_DEFLATED,
                store ? 0 : Z_DEFAULT_COMPRESSION))
            throw std::runtime_error("zip entry");
        file.write(e.data);
        file.close();
    }
    // Closing writes the central directory, so `bytes` is a complete archive only after this.
    zip.close();
    return bytes;
}

QByteArray zipOfPadded(const QList<ZipEntry>& plain, const QList<PaddedEntry>& padded)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("zip create");
    for (const ZipEntry& e : plain) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name)))
            throw std::runtime_error("zip entry");
        file.write(e.data);
        file.close();
    }
    for (const PaddedEntry& e : padded) {
        const RawDeflate raw = deflatedPadding(e.head, e.size);
        QuaZipFile file(&zip);
        QuaZipNewInfo info(e.name);
        // In raw mode QuaZip cannot work out the original size or CRC from the data, so both are
        // supplied here and in open().
        info.uncompressedSize = ulong(e.size);
        if (!file.open(QIODevice::WriteOnly, info, nullptr, raw.crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true))
            throw std::runtime_error("zip raw entry");
        file.write(raw.data);
        file.close();
    }
    zip.close();
    return bytes;
}

// Names, states and XML fragments are inserted unescaped, so callers pass text that is already
// valid XML.
QList<ZipEntry> workbookParts(const QList<TestSheet>& sheets, const QByteArray& sharedStrings)
{
    QByteArray sheetList;
    QByteArray rels
        = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"")
        + relNs + "\">";
    QList<ZipEntry> parts;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // One number ties a sheet together: index 0 gives sheetId 1, rId1 and sheet1.xml.
        const QByteArray n = QByteArray::number(i + 1);
        sheetList += "<sheet name=\"" + sheets[i].name.toUtf8() + "\" sheetId=\"" + n + "\"";
        if (!sheets[i].state.isEmpty())
            sheetList += " state=\"" + sheets[i].state.toUtf8() + "\"";
        sheetList += " r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + docRel
            + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.append({ "xl/worksheets/sheet" + QString::fromLatin1(n) + ".xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                + sheets[i].sheetData + "</sheetData></worksheet>" });
    }
    if (!sharedStrings.isEmpty()) {
        // The non-numeric id cannot clash with the sheets' rId1, rId2 and so on.
        rels += QByteArray("<Relationship Id=\"rIdS\" Type=\"") + docRel
            + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.append({ "xl/sharedStrings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                + sharedStrings + "</sst>" });
    }
    rels += "</Relationships>";
    // Each prepend goes in front of the last, so the final order is content types, package
    // relationships, workbook, workbook relationships, then sheets and shared strings.
    parts.prepend({ "xl/_rels/workbook.xml.rels", rels });
    parts.prepend({ "xl/workbook.xml",
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                   "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"")
            + docRel + "\"><sheets>" + sheetList + "</sheets></workbook>" });
    parts.prepend({ "_rels/.rels",
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"")
            + relNs + "\"><Relationship Id=\"rId1\" Type=\"" + docRel
            + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" });
    parts.prepend({ "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" });
    return parts;
}

QByteArray workbookOf(const QList<TestSheet>& sheets, const QByteArray& sharedStrings)
{
    return zipOf(workbookParts(sheets, sharedStrings));
}

QByteArray workbookOfRows(const QByteArray& sheetData, const QByteArray& sharedStrings)
{
    // The empty third field leaves out the state attribute, which makes the sheet visible.
    return workbookOf({ { QStringLiteral("Sheet1"), sheetData, {} } }, sharedStrings);
}

} // namespace tavlo::test
