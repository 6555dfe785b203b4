#pragma once

#include "tavlo/services/exchange_limits.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>

namespace tavlo {

// The exchange file with the ERP: a ZIP of "tavlo.json" (the data as UTF-8 JSON text) and then
// "tavlo.sha256" (the lower-case hexadecimal SHA-256 of exactly those bytes). Both entries are
// deflated, at the root, with UTF-8 names, Unix mode 0644 and the packing time; no comments.
//
// Unpacking also takes a file of bare JSON text. Its failures are KindedError(ErrorKind::format)
// whose message is one of the texts below, which callers compare; a deflate stream that does not
// inflate raises "damaged zip entry", a digest entry that is not UTF-8 "invalid UTF-8". Input
// beyond ExchangeLimits raises "file too large", checked before and while inflating.
//
// Keeps no state; safe to call from any thread.
class TavloFile {
public:
    TavloFile() = delete;

    static constexpr QLatin1String emptyFile { "empty file" };
    static constexpr QLatin1String damagedFile { "damaged file" };
    static constexpr QLatin1String notTavloFile { "not a Tavlo data file" };
    static constexpr QLatin1String damagedChecksum { "damaged file (checksum)" };
    static constexpr QLatin1String tooLarge { "file too large" };
    static constexpr QLatin1String damagedEntry { "damaged zip entry" };
    static constexpr QLatin1String invalidUtf8 { "invalid UTF-8" };

    static constexpr QLatin1String jsonEntry { "tavlo.json" };
    static constexpr QLatin1String digestEntry { "tavlo.sha256" };

    // "tavlo-data", "-" and the cleaned shop name when it is not empty, "-", the date as year,
    // month and day, "-", hours and minutes, ".zip". Cleaning trims the name, turns every run of
    // characters other than ASCII letters and digits, "_" and the Arabic block U+0600..U+06FF into
    // one "_", and drops the "_" at both ends; a long name is cut to FileNameText::partBytes of
    // UTF-8, at a character, so the whole name stays well inside the file system's 255 bytes.
    static QString fileName(const QString& shopName, const QDateTime& time);
    static QString cleanShopName(const QString& shopName);

    // The archive of the JSON text, its entries stamped with `time` (local).
    static QByteArray pack(const QString& json, const QDateTime& time = QDateTime::currentDateTime());
    // The same for text already encoded as UTF-8 (the export's encoder writes UTF-8).
    static QByteArray packUtf8(const QByteArray& json, const QDateTime& time = QDateTime::currentDateTime());

    // The JSON text of an exchange file, white space included.
    static QString unpack(const QByteArray& bytes, const ExchangeLimits& limits = {});
    // The same checks; the text's UTF-8 bytes without a leading byte-order mark, for a JSON
    // decoder that reads UTF-8 itself.
    static QByteArray unpackUtf8(const QByteArray& bytes, const ExchangeLimits& limits = {});

    // Lower-case hexadecimal SHA-256 of the bytes.
    static QByteArray digest(const QByteArray& bytes);

    // Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or code points
    // beyond U+10FFFF.
    static bool isUtf8(const char* data, qsizetype size);

private:
    static QByteArray _entries(const QByteArray& bytes, const ExchangeLimits& limits);
    static QByteArray _text(QByteArray bytes);
};

} // namespace tavlo
