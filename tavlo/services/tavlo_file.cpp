#include "tavlo/services/tavlo_file.h"

#include "tavlo/core/file_name_text.h"
#include "tavlo/core/strict_utf8.h"
#include "tavlo/core/utf8_check.h"

#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/sha256.h"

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

[[noreturn]] void fileFail(QLatin1String message)
{
    throw KindedError(ErrorKind::format, QString(message));
}

// The made-by host of the entries: the mode in their external attributes is a Unix mode.
constexpr uint kOsUnix = 3;
constexpr quint32 kMode0644 = 0644;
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

// Texts from here on are deflated in pieces on several threads: a year's export is 300 MB.
constexpr qsizetype kPiece = qsizetype(4) << 20;
constexpr qsizetype kParallelFrom = 2 * kPiece;

// One raw deflate stream of `data` made in pieces side by side, as pigz does: each piece but the
// last ends on a byte boundary (a sync flush) and starts from the 32 KB before it as its
// dictionary, so the pieces joined are one stream. `crc` is the CRC-32 of `data`.
QByteArray deflateInPieces(const QByteArray& data, quint32& crc)
{
    const qsizetype count = (data.size() + kPiece - 1) / kPiece;
    std::vector<QByteArray> out(static_cast<size_t>(count));
    std::vector<uLong> crcs(static_cast<size_t>(count));
    std::atomic<qsizetype> next { 0 };
    std::atomic<bool> failed { false };
    const auto work = [&] {
        for (qsizetype i = next++; i < count && !failed; i = next++) {
            const qsizetype begin = i * kPiece;
            const qsizetype size = std::min(kPiece, data.size() - begin);
            const auto* in = reinterpret_cast<const Bytef*>(data.constData() + begin);
            crcs[size_t(i)] = crc32(0, in, uInt(size));
            z_stream z {};
            if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                failed = true;
                return;
            }
            if (i > 0) {
                const qsizetype window = std::min<qsizetype>(32 * 1024, begin);
                deflateSetDictionary(&z, in - window, uInt(window));
            }
            QByteArray& piece = out[size_t(i)];
            piece.resize(qsizetype(deflateBound(&z, uLong(size))) + 16);
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = uInt(size);
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = uInt(piece.size());
            const bool last = i == count - 1;
            const int done = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            if ((last ? done != Z_STREAM_END : done != Z_OK) || z.avail_in != 0)
                failed = true;
            piece.resize(qsizetype(z.total_out));
            deflateEnd(&z);
        }
    };
    const int threads = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min<qsizetype>(threads, count); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    if (failed)
        throw AppError(QStringLiteral("Could not compress the archive entry"));
    qsizetype total = 0;
    uLong sum = crcs[0];
    for (qsizetype i = 0; i < count; ++i) {
        total += out[size_t(i)].size();
        if (i > 0)
            sum = crc32_combine(sum, crcs[size_t(i)], z_off_t(std::min(kPiece, data.size() - i * kPiece)));
    }
    QByteArray joined;
    joined.reserve(total);
    for (QByteArray& piece : out) {
        joined.append(piece);
        piece = {};
    }
    crc = quint32(sum);
    return joined;
}

void writeEntry(QuaZip& zip, const QString& name, const QByteArray& data, const QDateTime& time)
{
    QuaZipNewInfo info(name);
    // The ZIP fields hold a local time without a zone.
    info.dateTime = time.toLocalTime();
    // Permission bits only, as the ERP's own files carry them.
    info.externalAttr = kMode0644 << 16;
    QuaZipFile file(&zip);
    const bool pieces = data.size() >= kParallelFrom;
    quint32 crc = 0;
    QByteArray deflated;
    if (pieces) {
        deflated = deflateInPieces(data, crc);
        info.uncompressedSize = qulonglong(data.size());
    }
    // Level 1: on JSON text it packs nearly as small as the default and several times faster.
    if (!file.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_BEST_SPEED, pieces))
        throw AppError(
            QStringLiteral("Could not write the archive entry %1 (%2)").arg(name).arg(file.getZipError()));
    const QByteArray& bytes = pieces ? deflated : data;
    if (file.write(bytes) != bytes.size())
        throw AppError(QStringLiteral("Could not write the archive entry %1").arg(name));
    file.close();
    if (file.getZipError() != ZIP_OK)
        throw AppError(
            QStringLiteral("Could not write the archive entry %1 (%2)").arg(name).arg(file.getZipError()));
}

// Reads the current entry whole, raising `tooLarge` beyond `budget` bytes (claimed or inflated).
QByteArray inflateCurrent(unzFile handle, const unz_file_info64& info, qint64 budget, QLatin1String tooLarge)
{
    if (info.uncompressed_size > quint64(budget))
        fileFail(tooLarge);
    // An encrypted entry would only come out as noise.
    if (info.flag & 1u)
        fileFail(TavloFile::damagedEntry);
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        fileFail(TavloFile::damagedEntry);
    QByteArray out;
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
    while (shop.endsWith(u'_'))
        shop.chop(1);
    const QDate d = time.date();
    const QTime t = time.time();
    QString name = QStringLiteral("tavlo-data");
    if (!shop.isEmpty())
        name += u'-' + shop;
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
    const QByteArray sum = digest(json);
    QByteArray out;
    {
        QBuffer buffer(&out);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        zip.setOsCode(kOsUnix);
        // The sizes go into the local headers; the buffer can be rewound to write them.
        zip.setDataDescriptorWritingEnabled(false);
        if (!zip.open(QuaZip::mdCreate))
            throw AppError(QStringLiteral("Could not start the archive (%1)").arg(zip.getZipError()));
        writeEntry(zip, QString(jsonEntry), json, time);
        writeEntry(zip, QString(digestEntry), sum, time);
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            throw AppError(QStringLiteral("Could not finish the archive (%1)").arg(zip.getZipError()));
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
        if (++entries > limits.zipEntries)
            fileFail(tooLarge);
        unz_file_info64 info {};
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
    if (step != UNZ_END_OF_LIST_OF_FILE)
        fileFail(damagedFile);
    if (!json)
        fileFail(notTavloFile);

    const auto read = [&](unz64_file_pos position, qint64 budget, QLatin1String beyond) {
        if (unzGoToFilePos64(handle, &position) != UNZ_OK)
            fileFail(damagedFile);
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fileFail(damagedFile);
        return inflateCurrent(handle, info, budget, beyond);
    };
    QByteArray content = read(*json, limits.jsonBytes, tooLarge);
    if (sum) {
        const QByteArray stored = read(*sum, kDigestEntryMax, damagedChecksum);
        if (!isUtf8(stored.constData(), stored.size()))
            fileFail(invalidUtf8);
        if (QString::fromUtf8(stored).trimmed().toLower() != QLatin1String(digest(content)))
            fileFail(damagedChecksum);
    }
    return content;
}

QByteArray TavloFile::_text(QByteArray bytes)
{
    if (bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!isUtf8(bytes.constData(), bytes.size()))
        fileFail(notTavloFile);
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto [c, length] = codePointAt(bytes, i);
        // A second byte-order mark counts as white space here, as the ERP's own reader treats it.
        if (c != 0xFEFF && !QChar::isSpace(c))
            break;
        i += length;
    }
    if (i >= bytes.size() || bytes[i] != '{')
        fileFail(notTavloFile);
    return bytes;
}

bool TavloFile::isUtf8(const char* data, qsizetype size)
{
    return tavlo::isUtf8(data, size);
}

} // namespace tavlo
