/*
 * Decodes the bytes of a CSV file to text and splits the text into records. decode picks the
 * encoding from a byte-order mark, or else tries UTF-8 and falls back to a single-byte table.
 * parseRecords fixes the separator from the first non-blank line and then makes one pass, in which
 * a quoted flag decides whether separators and line breaks count. Each finished record goes to a
 * callback, and parse is the same pass with a callback that collects them.
 */
#include "tavlo/services/csv_import.h"

#include "tavlo/services/count_file_error.h"
#include "tavlo/services/sheet_data.h"

#include <QStringDecoder>

namespace tavlo {

namespace {

// The first line (split at LF; a CR before it is blank anyway) with characters after trimming.
QStringView csvFirstLine(QStringView text)
{
    qsizetype start = 0;
    // Equality is let in so that the stretch after a final LF, or an empty text, is still looked
    // at once. The next start then lies past the end and stops the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        if (!line.trimmed().isEmpty())
            return line;
        start = end + 1;
    }
    return {};
}

// Windows-1256, the Arabic code page of Windows, above ASCII: what a spreadsheet program on
// Arabic Windows writes as "CSV". Its French letters (é, è, à, ç, ...) sit where Latin-1 has them.
QString csvFromWindows1256(QByteArrayView bytes)
{
    static constexpr char16_t high[128] = {
        0x20AC,
        0x067E,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0679,
        0x2039,
        0x0152,
        0x0686,
        0x0698,
        0x0688,
        0x06AF,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x06A9,
        0x2122,
        0x0691,
        0x203A,
        0x0153,
        0x200C,
        0x200D,
        0x06BA,
        0x00A0,
        0x060C,
        0x00A2,
        0x00A3,
        0x00A4,
        0x00A5,
        0x00A6,
        0x00A7,
        0x00A8,
        0x00A9,
        0x06BE,
        0x00AB,
        0x00AC,
        0x00AD,
        0x00AE,
        0x00AF,
        0x00B0,
        0x00B1,
        0x00B2,
        0x00B3,
        0x00B4,
        0x00B5,
        0x00B6,
        0x00B7,
        0x00B8,
        0x00B9,
        0x061B,
        0x00BB,
        0x00BC,
        0x00BD,
        0x00BE,
        0x061F,
        0x06C1,
        0x0621,
        0x0622,
        0x0623,
        0x0624,
        0x0625,
        0x0626,
        0x0627,
        0x0628,
        0x0629,
        0x062A,
        0x062B,
        0x062C,
        0x062D,
        0x062E,
        0x062F,
        0x0630,
        0x0631,
        0x0632,
        0x0633,
        0x0634,
        0x0635,
        0x0636,
        0x00D7,
        0x0637,
        0x0638,
        0x0639,
        0x063A,
        0x0640,
        0x0641,
        0x0642,
        0x0643,
        0x00E0,
        0x0644,
        0x00E2,
        0x0645,
        0x0646,
        0x0647,
        0x0648,
        0x00E7,
        0x00E8,
        0x00E9,
        0x00EA,
        0x00EB,
        0x0649,
        0x064A,
        0x00EE,
        0x00EF,
        0x064B,
        0x064C,
        0x064D,
        0x064E,
        0x00F4,
        0x064F,
        0x0650,
        0x00F7,
        0x0651,
        0x00F9,
        0x0652,
        0x00FB,
        0x00FC,
        0x200E,
        0x200F,
        0x06D2,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up could turn negative, pass the
        // ASCII test and miss the table. Byte 0x80 reads entry 0 and byte 0xFF entry 127.
        const uchar b = uchar(c);
        *out++ = b < 0x80 ? QChar(b) : QChar(high[b - 0x80]);
    }
    return text;
}

} // namespace

QString CsvImport::decode(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
        return _utf16(QByteArrayView(bytes).sliced(2), true);
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
        return _utf16(QByteArrayView(bytes).sliced(2), false);
    // From here on the optional mark is cut off, so the fallback below does not turn it into three
    // characters either.
    QByteArrayView rest(bytes);
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        rest = rest.sliced(3);
    // Stateless: a sequence cut off at the end is an error too. A second byte-order mark stays.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode returns a lazy object, and the conversion to QString is what runs it. With auto in
    // place of QString, hasError would be asked before anything had been decoded.
    QString text = utf8.decode(rest);
    if (!utf8.hasError())
        return text;
    return csvFromWindows1256(rest);
}

QString CsvImport::_utf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const uchar first = in[2 * i];
        const uchar second = in[2 * i + 1];
        // The bytes 41 00 give U+0041 in little-endian order, as 00 41 do in big-endian order.
        // Surrogate pairs need no care, since QString holds UTF-16 units too.
        out[i] = littleEndian ? QChar(ushort(first | (second << 8))) : QChar(ushort((first << 8) | second));
    }
    return text;
}

QChar CsvImport::_detectSeparator(QStringView line)
{
    const QChar candidates[3] = { u',', u';', u'\t' };
    int counts[3] = { 0, 0, 0 };
    bool quoted = false;
    for (QChar c : line) {
        if (c == u'"') {
            // A doubled quote inside a cell flips the flag twice and so leaves it as it was.
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (c == candidates[i])
                ++counts[i];
        }
    }
    int chosen = 0;
    for (int i = 0; i < 3; ++i) {
        // Strictly greater, so a tie keeps the earlier candidate. For a;b;c,d the counts are 1, 2
        // and 0, and the semicolon is chosen; with no candidate at all, index 0, the comma, stays.
        if (counts[i] > counts[chosen])
            chosen = i;
    }
    return candidates[chosen];
}

void CsvImport::parseRecords(
    const QString& text, const std::function<void(QStringList&)>& take, qsizetype maxFields)
{
    const QChar separator = _detectSeparator(csvFirstLine(text));
    QStringList record;
    QString field;
    bool quoted = false;
    const auto endField = [&] {
        // Checked before the append: with a maximum of 3, the end of the fourth field throws. This
        // bounds a record's field list even when a line consists of nothing but separators.
        if (maxFields >= 0 && record.size() >= maxFields)
            throw CountFileException(CountFileError::tooLarge);
        record.append(field);
        field.clear();
    };
    const QChar* const begin = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = begin[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one: "a""b" gives a"b. The second one
                // is skipped here, or it would be read as the closing quote.
                if (i + 1 < size && begin[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Separators and line breaks land here as ordinary characters, so one record can
                // span several lines.
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            // A quote opens a quoted stretch anywhere in a field, not only at its start: ab"c,d"e
            // is the single field abc,de.
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            // Steps over the LF of a CR LF pair, which would otherwise end a second, blank record
            // and shift the numbering of the rows after it.
            if (c == u'\r' && i + 1 < size && begin[i + 1] == u'\n')
                ++i;
            endField();
            take(record);
            // Needed whether or not the callback moved the cells away: it empties a record left in
            // place and gives a moved-from one a known state.
            record.clear();
        } else {
            field.append(c);
        }
    }
    // The last record may have no line break after it. When the text does end in one, only an
    // empty field is left, and the blank check drops it. A quote that is never closed also ends
    // here, with the rest of the text in its field.
    endField();
    if (isNonBlankRow(record))
        take(record);
}

QList<QStringList> CsvImport::parse(const QString& text)
{
    QList<QStringList> records;
    // Leaves the field limit at its default of -1, so no record is refused for its length.
    parseRecords(text, [&](QStringList& record) { records.append(std::move(record)); });
    return records;
}

} // namespace tavlo
