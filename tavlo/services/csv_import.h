#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace tavlo {

// CSV text of the spreadsheet imports: decoding by byte-order mark and the parser with its
// separator detection. Decoding and parsing never fail and keep no state between calls.
class CsvImport {
public:
    CsvImport() = delete;

    // UTF-16 after FF FE (little-endian) or FE FF (big-endian); else strict UTF-8 after an optional
    // EF BB BF, and Windows-1256 (one character per byte, ASCII as it is) when the bytes are no
    // valid UTF-8: files without a mark that are not UTF-8 come from spreadsheet programs on
    // Arabic Windows. Also used for the XML parts of workbooks.
    static QString decode(const QByteArray& bytes);

    // The records of `text` in order, each a list of cell texts (not trimmed, quotes removed),
    // with the separator of the first non-blank line. Blank records are kept except a last one,
    // so that the records keep their numbers.
    static QList<QStringList> parse(const QString& text);

    // As parse, handing each record to `take` as soon as it ends; `take` may move it away. A
    // record with more than `maxFields` fields (when not negative) raises
    // CountFileException(tooLarge) before its fields are held.
    static void parseRecords(
        const QString& text, const std::function<void(QStringList&)>& take, qsizetype maxFields = -1);

    // The most frequent of comma, semicolon and tab outside double quotes in `line`; ties go to
    // comma before semicolon before tab, and a line without any of them gives comma.
    static QChar _detectSeparator(QStringView line);

    // Code units from byte pairs, joined as they are; a last odd byte is ignored.
    static QString _utf16(QByteArrayView bytes, bool littleEndian);
};

} // namespace tavlo
