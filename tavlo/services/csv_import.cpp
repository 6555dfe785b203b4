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

} // namespace

QString CsvImport::decode(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
        return _utf16(QByteArrayView(bytes).sliced(2), true);
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
        return _utf16(QByteArrayView(bytes).sliced(2), false);
    QByteArrayView rest(bytes);
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        rest = rest.sliced(3);
    // Stateless: a sequence cut off at the end is an error too. A second byte-order mark stays.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(rest);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(rest.data(), rest.size());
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
                if (i + 1 < size && begin[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < size && begin[i + 1] == u'\n')
                ++i;
            endField();
            take(record);
            record.clear();
        } else {
            field.append(c);
        }
    }
    endField();
    if (isNonBlankRow(record))
        take(record);
}

QList<QStringList> CsvImport::parse(const QString& text)
{
    QList<QStringList> records;
    parseRecords(text, [&](QStringList& record) { records.append(std::move(record)); });
    return records;
}

} // namespace tavlo
