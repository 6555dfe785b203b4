/*
 * Builds, names and reads the ZIP that carries a JSON text and its SHA-256. Packing digests the
 * encoded bytes and has the archive helpers write both as entries into memory. Unpacking checks
 * the input's size, then goes by its first two bytes: an archive is searched for its entries and
 * its digest compared, anything else is taken as bare JSON. Both ways end in the same check that
 * the text is UTF-8 and starts an object. Each check that fails throws through one helper, so no
 * partial text is returned.
 */
#include "tavlo/services/tavlo_file.h"

#include "tavlo/core/file_name_text.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/core/utf8_check.h"

#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/sha256.h"
#include "tavlo/services/tavlo_file_parts.h"

#include <QBuffer>
#include <QChar>
#include <QStringDecoder>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/unzip.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace tavlo {

namespace {

// Callers go straight on after a failed check, relying on this never returning.
[[noreturn]] void fileFail(QLatin1String message)
{
    throw KindedError(ErrorKind::format, QString(message));
}

// A digest entry is 64 characters; more than this cannot hold one, however it is padded.
constexpr qint64 kDigestEntryMax = 64 * 1024;

bool allowedInName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'
        || (u >= 0x0600 && u <= 0x06FF);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Reads the current entry whole, raising `tooLarge` beyond `budget` bytes (claimed or inflated).
QByteArray inflateCurrent(unzFile handle, const unz_file_info64& info, qint64 budget, QLatin1String tooLarge)
{
    // The size in the header is only a claim: it turns away an oversized entry before any
    // inflating, and the loop below counts the real bytes again.
    if (info.uncompressed_size > quint64(budget))
        fileFail(tooLarge);
    // An encrypted entry would only come out as noise.
    if (info.flag & 1u)
        fileFail(TavloFile::damagedEntry);
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        fileFail(TavloFile::damagedEntry);
    QByteArray out;
    // The claimed size only sets the first allocation, and the check above has already bounded it
    // by the budget.
    out.reserve(qsizetype(std::min<quint64>(info.uncompressed_size, quint64(budget))));
    char chunk[64 * 1024];
    for (;;) {
        const int got = unzReadCurrentFile(handle, chunk, sizeof chunk);
        if (got < 0) {
            unzCloseCurrentFile(handle);
            fileFail(TavloFile::damagedEntry);
        }
        if (got == 0)
            break;
        // Tested before the append, so `out` never grows past the budget. With a budget of 100
        // KiB, a first chunk of 64 KiB fits and a second full one is refused.
        if (out.size() + got > budget) {
            unzCloseCurrentFile(handle);
            fileFail(tooLarge);
        }
        out.append(chunk, got);
    }
    // Also a CRC that does not match what came out.
    if (unzCloseCurrentFile(handle) != UNZ_OK)
        fileFail(TavloFile::damagedEntry);
    return out;
}

// The code point at `i` of well-formed UTF-8, and how many bytes it takes.
std::pair<char32_t, int> codePointAt(const QByteArray& s, qsizetype i)
{
    // Goes through uchar because char may be signed, which would turn bytes from 0x80 up into huge
    // values. The bytes D8 A7 give (0x18 << 6) | 0x27, which is U+0627, with length 2. The caller
    // must have checked the UTF-8 first, as the following bytes are read without a bounds test.
    const auto b = [&](qsizetype k) { return char32_t(uchar(s[i + k])); };
    const char32_t c = b(0);
    if (c < 0x80)
        return { c, 1 };
    if (c < 0xE0)
        return { ((c & 0x1F) << 6) | (b(1) & 0x3F), 2 };
    if (c < 0xF0)
        return { ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F), 3 };
    return { ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F), 4 };
}

} // namespace

QString TavloFile::cleanShopName(const QString& shopName)
{
    const QString trimmed = shopName.trimmed();
    QString out;
    out.reserve(trimmed.size());
    // True while the last character written stands for a run of refused ones. "Ali & Sons!" first
    // becomes "Ali_Sons_", as the space, "&" and space share one "_". An underscore in the name
    // itself is an allowed character and is copied even next to such a run.
    bool inRun = false;
    for (const QChar c : trimmed) {
        if (allowedInName(c)) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(u'_');
            inRun = true;
        }
    }
    qsizetype start = 0;
    // A name of nothing but underscores moves `start` to the end, and the result is empty.
    while (start < out.size() && out[start] == u'_')
        ++start;
    qsizetype end = out.size();
    while (end > start && out[end - 1] == u'_')
        --end;
    return out.mid(start, end - start);
}

QString TavloFile::fileName(const QString& shopName, const QDateTime& time)
{
    // A long shop name would make a name the file system refuses: the part is cut, at a character,
    // as the backups' names are.
    QString shop = FileNameText::cutToBytes(cleanShopName(shopName));
    // The cut can fall just after an "_" that stood inside the name, so the end is trimmed again.
    while (shop.endsWith(u'_'))
        shop.chop(1);
    const QDate d = time.date();
    const QTime t = time.time();
    QString name = QStringLiteral("tavlo-data");
    if (!shop.isEmpty())
        name += u'-' + shop;
    // Month, day, hour and minute are padded, so 9:07 gives "0907" and names of one shop sort by
    // time. Seconds are left out: two files of the same minute get the same name.
    name += u'-' + QString::number(d.year()) + twoDigits(d.month()) + twoDigits(d.day());
    name += u'-' + twoDigits(t.hour()) + twoDigits(t.minute());
    return name + QStringLiteral(".zip");
}

QByteArray TavloFile::digest(const QByteArray& bytes)
{
    return Sha256::hex(bytes);
}

QByteArray TavloFile::pack(const QString& json, const QDateTime& time)
{
    return packUtf8(strictUtf8(json), time);
}

QByteArray TavloFile::packUtf8(const QByteArray& json, const QDateTime& time)
{
    // Taken over the very bytes stored below, since unpacking digests the inflated entry and
    // compares.
    const QByteArray sum = digest(json);
    QByteArray out;
    {
        // The buffer and the archive work on `out` through pointers, so the block ends both before
        // `out` is returned.
        QBuffer buffer(&out);
        QuaZip zip(&buffer);
        tavlo_file_parts::startArchive(zip);
        tavlo_file_parts::writeEntry(zip, QString(jsonEntry), json, time);
        tavlo_file_parts::writeEntry(zip, QString(digestEntry), sum, time);
        tavlo_file_parts::finishArchive(zip);
    }
    return out;
}

QString TavloFile::unpack(const QByteArray& bytes, const ExchangeLimits& limits)
{
    // Only the first mark is the file's; one after it belongs to the text, which is kept as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(unpackUtf8(bytes, limits));
}

QByteArray TavloFile::unpackUtf8(const QByteArray& bytes, const ExchangeLimits& limits)
{
    if (bytes.isEmpty())
        fileFail(emptyFile);
    if (bytes.size() > limits.fileBytes)
        fileFail(tooLarge);
    // Text that passes the later check starts with a mark, white space or "{", so "PK" cannot open
    // a valid bare text. A bare text carries no digest to compare.
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != 'K')
        return _text(bytes);
    return _text(_entries(bytes, limits));
}

QByteArray TavloFile::_entries(const QByteArray& bytes, const ExchangeLimits& limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        fileFail(damagedFile);
    unzFile handle = zip.getUnzFile();

    // Names are compared as the bytes stored, so no name codec can make another entry match.
    std::optional<unz64_file_pos> json;
    std::optional<unz64_file_pos> sum;
    int entries = 0;
    QByteArray name;
    int step = unzGoToFirstFile(handle);
    for (; step == UNZ_OK; step = unzGoToNextFile(handle)) {
        // Counts before comparing: with a limit of 10, ten entries pass and the eleventh fails.
        if (++entries > limits.zipEntries)
            fileFail(tooLarge);
        unz_file_info64 info {};
        // The first call only tells the length of the name; the second fills a buffer of exactly
        // that length, without a closing null, so the comparisons below cover the whole name.
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fileFail(damagedFile);
        name.resize(qsizetype(info.size_filename));
        if (unzGetCurrentFileInfo64(handle, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
            != UNZ_OK)
            fileFail(damagedFile);
        unz64_file_pos position {};
        if (unzGetFilePos64(handle, &position) != UNZ_OK)
            fileFail(damagedFile);
        // The first of two entries of one name counts, as an unzip tool's lookup finds it.
        if (!json && name == QByteArrayView(jsonEntry.data(), jsonEntry.size()))
            json = position;
        else if (!sum && name == QByteArrayView(digestEntry.data(), digestEntry.size()))
            sum = position;
    }
    // The loop also stops on a read error, so only the end-of-list code shows that the whole
    // directory was walked.
    if (step != UNZ_END_OF_LIST_OF_FILE)
        fileFail(damagedFile);
    if (!json)
        fileFail(notTavloFile);

    // Jumps back to a position noted during the walk. `beyond` is the message for an entry over
    // its budget, so an oversized digest entry reports a checksum failure, not a file that is too
    // large.
    const auto read = [&](unz64_file_pos position, qint64 budget, QLatin1String beyond) {
        if (unzGoToFilePos64(handle, &position) != UNZ_OK)
            fileFail(damagedFile);
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fileFail(damagedFile);
        return inflateCurrent(handle, info, budget, beyond);
    };
    QByteArray content = read(*json, limits.jsonBytes, tooLarge);
    // The digest entry is optional: without one the content goes on to the text check alone.
    if (sum) {
        const QByteArray stored = read(*sum, kDigestEntryMax, damagedChecksum);
        if (!isUtf8(stored.constData(), stored.size()))
            fileFail(invalidUtf8);
        // White space around the digest and upper-case digits are accepted, so a stored digest
        // followed by a line feed still matches.
        if (QString::fromUtf8(stored).trimmed().toLower() != QLatin1String(digest(content)))
            fileFail(damagedChecksum);
    }
    return content;
}

QByteArray TavloFile::_text(QByteArray bytes)
{
    // Removed before the checks, so the returned bytes start after the mark.
    if (bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!isUtf8(bytes.constData(), bytes.size()))
        fileFail(notTavloFile);
    qsizetype i = 0;
    // Only looks past the white space; it stays in the result. The UTF-8 check above is what keeps
    // codePointAt from reading beyond the end.
    while (i < bytes.size()) {
        const auto [c, length] = codePointAt(bytes, i);
        // A second byte-order mark counts as white space here, as the ERP's own reader treats it.
        if (c != 0xFEFF && !QChar::isSpace(c))
            break;
        i += length;
    }
    // Text of white space alone ends with `i` at the size and is refused, as is JSON whose top
    // value is an array or a string.
    if (i >= bytes.size() || bytes[i] != '{')
        fileFail(notTavloFile);
    return bytes;
}

bool TavloFile::isUtf8(const char* data, qsizetype size)
{
    // The qualified name is needed: a plain isUtf8 would find this member and call itself without
    // end.
    return tavlo::isUtf8(data, size);
}

} // namespace tavlo
