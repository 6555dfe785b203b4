/*
 * Writes the entries of a ZIP through QuaZip and zlib, either from a whole text or from bytes
 * deflated elsewhere. An archive is started, gets its entries one after another, and is finished,
 * which writes its directory. A small text is deflated by QuaZip itself; a large one is cut into
 * pieces that several threads deflate, and their joined output is stored raw with a CRC combined
 * from the pieces. The streamed entry takes the same kind of raw bytes piece by piece and learns
 * its size and CRC at the close.
 */
#include "tavlo/services/tavlo_file_parts.h"

#include "tavlo/core/app_error.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/zip.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tavlo::tavlo_file_parts {

namespace {

// The made-by host of the entries: the mode in their external attributes is a Unix mode.
constexpr uint kOsUnix = 3;
// The made-by version QuaZip stamps beside the host.
constexpr uLong kMadeByVersion = 0x1E;
// An octal number; the upper 16 bits of the external attributes hold the Unix mode, hence the
// shift by 16 where it is used.
constexpr quint32 kMode0644 = 0644;

QuaZipNewInfo entryInfo(const QString& name, const QDateTime& time)
{
    QuaZipNewInfo info(name);
    // The ZIP fields hold a local time without a zone.
    info.dateTime = time.toLocalTime();
    // Permission bits only, as the ERP's own files carry them.
    info.externalAttr = kMode0644 << 16;
    return info;
}

// One raw deflate stream of `data` in pieces side by side. `crc` is the CRC-32 of `data`.
QByteArray deflateInPieces(const QByteArray& data, quint32& crc)
{
    // Rounds up: 9 MiB makes three pieces of 4, 4 and 1 MiB. The data must not be empty, as the
    // first CRC is read below; writeEntry comes here only from kParallelFrom bytes on.
    const qsizetype count = (data.size() + kPiece - 1) / kPiece;
    // One slot for each piece, sized before the threads start. Each thread writes only to the
    // slots of the pieces it took, so no lock is needed and the order of finishing does not
    // matter.
    std::vector<QByteArray> out(static_cast<size_t>(count));
    std::vector<uLong> crcs(static_cast<size_t>(count));
    std::atomic<qsizetype> next { 0 };
    std::atomic<bool> failed { false };
    const auto work = [&] {
        // The atomic increment hands each index to one thread only. After a failure no thread
        // starts another piece.
        for (qsizetype i = next++; i < count && !failed; i = next++) {
            const qsizetype begin = i * kPiece;
            const qsizetype size = std::min(kPiece, data.size() - begin);
            const auto* in = reinterpret_cast<const Bytef*>(data.constData() + begin);
            crcs[size_t(i)] = crc32(0, in, uInt(size));
            // The second piece takes the 32 KiB just before its start at 4 MiB. Back-references
            // into them resolve when the joined stream is inflated, because the inflater has just
            // produced that text.
            const qsizetype window = i > 0 ? std::min(kWindow, begin) : 0;
            try {
                out[size_t(i)] = deflatePiece(QByteArrayView(data.constData() + begin - window, window),
                    QByteArrayView(data.constData() + begin, size), i == count - 1);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it becomes a
                // flag that is raised as an error after the join.
                failed = true;
            }
        }
    };
    const int threads = deflateThreads();
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: three pieces with eight threads allowed
    // start two more.
    for (int t = 1; t < std::min<qsizetype>(threads, count); ++t)
        pool.emplace_back(work);
    work();
    // The threads use locals of this function by reference, so all must end before the results are
    // read or an error is thrown.
    for (std::thread& t : pool)
        t.join();
    if (failed)
        throw AppError(QStringLiteral("Could not compress the archive entry"));
    qsizetype total = 0;
    uLong sum = crcs[0];
    for (qsizetype i = 0; i < count; ++i) {
        total += out[size_t(i)].size();
        // Combining needs the length of the piece being added, which is shorter for the last: 1
        // MiB for the third piece of 9 MiB.
        if (i > 0)
            sum = crc32_combine(sum, crcs[size_t(i)], z_off_t(std::min(kPiece, data.size() - i * kPiece)));
    }
    QByteArray joined;
    joined.reserve(total);
    for (QByteArray& piece : out) {
        joined.append(piece);
        // Frees each piece once copied, so the pieces and the joined copy are not both held in
        // full to the end.
        piece = {};
    }
    crc = quint32(sum);
    return joined;
}

} // namespace

int deflateThreads()
{
    // The library may report 0 when it cannot tell the number of processors; that becomes 1.
    return int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
}

QByteArray deflatePiece(QByteArrayView dictionary, QByteArrayView piece, bool last)
{
    z_stream z {};
    // Negative window bits ask for raw deflate without the zlib header and trailer, which is what
    // a ZIP entry holds and what lets pieces be joined.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw AppError(QStringLiteral("Could not compress the archive entry"));
    if (!dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()));
    // The bound is for a stream finished in one call; a sync flush adds an empty stored block, for
    // which the 16 spare bytes leave room.
    QByteArray out(qsizetype(deflateBound(&z, uLong(piece.size()))) + 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = uInt(piece.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int done = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // One call must take all the input. The last piece has to reach the end of the stream, while
    // any other must stay open so that the next can follow.
    const bool ok = (last ? done == Z_STREAM_END : done == Z_OK) && z.avail_in == 0;
    out.resize(qsizetype(z.total_out));
    // Runs before the check, so zlib's state is freed on failure too; the output count is read
    // first.
    deflateEnd(&z);
    if (!ok)
        throw AppError(QStringLiteral("Could not compress the archive entry"));
    // Only the deflated bytes stay held, not the room zlib's bound asked for.
    out.squeeze();
    return out;
}

void startArchive(QuaZip& zip)
{
    zip.setUtf8Enabled(true);
    zip.setOsCode(kOsUnix);
    // The sizes go into the local headers; the device can be rewound to write them.
    zip.setDataDescriptorWritingEnabled(false);
    if (!zip.open(QuaZip::mdCreate))
        throw AppError(QStringLiteral("Could not start the archive (%1)").arg(zip.getZipError()));
}

void finishArchive(QuaZip& zip)
{
    // Closing returns nothing, so a failure to write the directory shows only in the error code.
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        throw AppError(QStringLiteral("Could not finish the archive (%1)").arg(zip.getZipError()));
}

void writeEntry(QuaZip& zip, const QString& name, const QByteArray& data, const QDateTime& time)
{
    QuaZipNewInfo info = entryInfo(name, time);
    QuaZipFile file(&zip);
    const bool pieces = data.size() >= kParallelFrom;
    quint32 crc = 0;
    QByteArray deflated;
    // In raw mode QuaZip stores the bytes as they come, so the CRC and the plain size must be
    // known before the entry is opened. A text of exactly 8 MiB goes this way as two pieces.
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
    // Closing completes the entry and returns no result either, so the code is read after it.
    file.close();
    if (file.getZipError() != ZIP_OK)
        throw AppError(
            QStringLiteral("Could not write the archive entry %1 (%2)").arg(name).arg(file.getZipError()));
}

// The entry is open from construction until close(), which the caller must call, as no destructor
// does. The archive is held by reference and must outlive this object.
RawEntry::RawEntry(QuaZip& zip, const QString& name, const QDateTime& time)
    : _zip(zip)
    , _name(name)
{
    // As QuaZipFile opens a raw entry, whose own close wants the CRC and size at the start.
    const QuaZipNewInfo info = entryInfo(name, time);
    zip_fileinfo z {};
    const QDate date = info.dateTime.date();
    const QTime clock = info.dateTime.time();
    z.tmz_date.tm_year = uInt(date.year());
    // The field counts months from 0, so March is 2.
    z.tmz_date.tm_mon = uInt(date.month() - 1);
    z.tmz_date.tm_mday = uInt(date.day());
    z.tmz_date.tm_hour = uInt(clock.hour());
    z.tmz_date.tm_min = uInt(clock.minute());
    z.tmz_date.tm_sec = uInt(clock.second());
    // Zero makes the ZIP library build the stamp from the separate date fields above.
    z.dosDate = 0;
    z.internal_fa = uLong(info.internalAttr);
    z.external_fa = uLong(info.externalAttr);
    // Without a data descriptor, the close goes back and puts the CRC and sizes into the local
    // header.
    zipClearFlags(zip.getZipFile(), ZIP_WRITE_DATA_DESCRIPTOR);
    const QByteArray utf8Name = name.toUtf8();
    // The 1 after the level selects raw mode, so the writes must already be deflated. The made-by
    // field is (3 << 8) | 0x1E, or 0x031E.
    const int opened = zipOpenNewFileInZip4_64(zip.getZipFile(), utf8Name.constData(), &z, "", 0, "", 0, "",
        Z_DEFLATED, Z_BEST_SPEED, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
        (uLong(zip.getOsCode()) << 8) | kMadeByVersion, 0, zip.isZip64Enabled() ? 1 : 0);
    if (opened != ZIP_OK)
        throw AppError(QStringLiteral("Could not write the archive entry %1 (%2)").arg(name).arg(opened));
}

void RawEntry::write(QByteArrayView deflated)
{
    // The bytes are stored as given, so the pieces must come in the order of the text, the last
    // one finishing the stream.
    const int done = zipWriteInFileInZip(_zip.getZipFile(), deflated.data(), unsigned(deflated.size()));
    if (done != ZIP_OK)
        throw AppError(QStringLiteral("Could not write the archive entry %1 (%2)").arg(_name).arg(done));
}

void RawEntry::close(qint64 size, quint32 crc)
{
    // The size and CRC are those of the text before deflating. The library cannot work them out
    // from raw bytes; it counts only the deflated size itself.
    const int done = zipCloseFileInZipRaw64(_zip.getZipFile(), ZPOS64_T(size), uLong(crc));
    if (done != ZIP_OK)
        throw AppError(QStringLiteral("Could not write the archive entry %1 (%2)").arg(_name).arg(done));
}

} // namespace tavlo::tavlo_file_parts
