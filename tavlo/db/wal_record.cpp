#include "tavlo/db/wal_record.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/sqlite_layer_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <sqlite3.h>

#include <cstring>
#include <functional>

namespace tavlo::db {

namespace {

// The log's header: magic, format, page size, checkpoint sequence, salt-1, salt-2, checksums.
constexpr qint64 headerSize = 32;
constexpr qint64 idOffset = 12;
constexpr qint64 idSize = 12;
constexpr qint64 frameHeaderSize = 24;
// The record: its mark, the log's id, the file's size and the digest of its first page; while a
// checkpoint runs, then the checkpoint's mark and the two first pages it may leave besides later
// ones of the log.
const QByteArray recordMagic = QByteArrayLiteral("tlr2");
constexpr qint64 sizeSize = 8;
constexpr qint64 timeSize = 8;
constexpr qint64 digestSize = 32;
constexpr qint64 stateSize = sizeSize + timeSize + digestSize;
constexpr qint64 recordSize = 4 + idSize + stateSize;
constexpr qint64 markedSize = recordSize + 1 + 2 * digestSize;
constexpr char checkpointing = 'c';
// The record as an earlier version wrote it: the id, then the file's size and last write.
constexpr qint64 oldStampSize = 16;

QString logPath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral("-wal");
}

quint32 bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

QByteArray digestOf(const char* bytes, qsizetype size)
{
    return QCryptographicHash::hash(QByteArrayView(bytes, size), QCryptographicHash::Sha256);
}

// The time of the file's last write and its size, as the earlier record kept them.
QByteArray oldFileStamp(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    if (!info.exists())
        return {};
    const qint64 values[] = { info.size(), info.lastModified().toMSecsSinceEpoch() };
    return QByteArray(reinterpret_cast<const char*>(values), sizeof values);
}

// The data file's first page and its size, read through SQLite's own file layer: a descriptor of
// the file opened and closed here would drop the locks this process's connections hold on it, and
// a connection of another process would then take itself for the last one and fold the live log
// away under them. Empty when the file has no whole first page.
QByteArray firstPageOf(const QString& databaseFile, qint64& fileSize)
{
    try {
        const SqliteLayerFile file(databaseFile);
        const QByteArray header = file.read(0, 100);
        if (header.size() < 100)
            return {};
        const quint32 raw = (quint32(quint8(header[16])) << 8) | quint8(header[17]);
        const qint64 pageSize = raw == 1 ? 65536 : raw;
        if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
            return {};
        const QByteArray page = file.read(0, int(pageSize));
        if (page.size() != pageSize)
            return {};
        fileSize = file.size();
        return page;
    } catch (const AppError&) {
        return {};
    }
}

// The data file's size, the time of its last write and the digest of its first page; empty when
// it has no whole first page.
QByteArray fileStateOf(const QString& databaseFile)
{
    const qint64 written = QFileInfo(databaseFile).lastModified().toMSecsSinceEpoch();
    qint64 size = 0;
    const QByteArray page = firstPageOf(databaseFile, size);
    if (page.isEmpty())
        return {};
    return QByteArray(reinterpret_cast<const char*>(&size), sizeSize)
        + QByteArray(reinterpret_cast<const char*>(&written), timeSize)
        + digestOf(page.constData(), page.size());
}

bool validHeader(const QByteArray& header)
{
    // Big-endian 0x377f0682 or 0x377f0683, after the byte order of its checksums.
    return header.size() == headerSize && header.left(3) == QByteArray::fromHex("377f06")
        && (quint8(header[3]) & 0xfe) == 0x82;
}

qint64 pageSizeOf(const QByteArray& header)
{
    const quint32 pageSize = bigEndianAt(header, 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    return pageSize;
}

// The log's frames as SQLite reads them at recovery: the header's checksum, then frame after
// frame while each carries the header's salts and the running checksum. `frame` gets each page
// number, whether the frame ends a commit, and the page; returning false ends the walk.
// False when the header is no log's.
bool walkLog(const QString& databaseFile,
    const std::function<bool(quint32 page, bool commit, const QByteArray& frame)>& frame)
{
    QFile log(logPath(databaseFile));
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = log.read(headerSize);
    if (!validHeader(header))
        return false;
    const bool bigEndianWords = (quint8(header[3]) & 1) != 0;
    quint32 s1 = 0;
    quint32 s2 = 0;
    const auto sum = [&](const char* bytes, qsizetype size) {
        for (qsizetype at = 0; at + 8 <= size; at += 8) {
            quint32 words[2];
            for (int w = 0; w < 2; ++w) {
                const auto* b = reinterpret_cast<const quint8*>(bytes + at + 4 * w);
                words[w] = bigEndianWords
                    ? (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3]
                    : (quint32(b[3]) << 24) | (quint32(b[2]) << 16) | (quint32(b[1]) << 8) | b[0];
            }
            s1 += words[0] + s2;
            s2 += words[1] + s1;
        }
    };
    sum(header.constData(), 24);
    if (s1 != bigEndianAt(header, 24) || s2 != bigEndianAt(header, 28))
        return false;
    const qint64 pageSize = pageSizeOf(header);
    if (pageSize == 0)
        return false;
    const QByteArray salts = header.mid(16, 8);
    for (;;) {
        const QByteArray bytes = log.read(frameHeaderSize + pageSize);
        if (bytes.size() != frameHeaderSize + pageSize || bigEndianAt(bytes, 0) == 0
            || bytes.mid(8, 8) != salts)
            return true;
        sum(bytes.constData(), 8);
        sum(bytes.constData() + frameHeaderSize, pageSize);
        if (s1 != bigEndianAt(bytes, 16) || s2 != bigEndianAt(bytes, 20))
            return true;
        if (!frame(bigEndianAt(bytes, 0), bigEndianAt(bytes, 4) != 0, bytes))
            return true;
    }
}

// The digest of the newest first page in the live log, read frame header by frame header (the
// log is SQLite's own while it runs; a frame not committed yet is as good a candidate); empty
// when the log holds none.
QByteArray newestFirstPageInLog(const QString& databaseFile)
{
    QFile log(logPath(databaseFile));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = log.read(headerSize);
    const qint64 pageSize = validHeader(header) ? pageSizeOf(header) : 0;
    if (pageSize == 0)
        return {};
    const QByteArray salts = header.mid(16, 8);
    qint64 newest = -1;
    for (qint64 at = headerSize;; at += frameHeaderSize + pageSize) {
        if (!log.seek(at))
            break;
        const QByteArray frame = log.read(frameHeaderSize);
        if (frame.size() != frameHeaderSize || frame.mid(8, 8) != salts
            || log.size() < at + frameHeaderSize + pageSize)
            break;
        if (bigEndianAt(frame, 0) == 1)
            newest = at;
    }
    if (newest < 0 || !log.seek(newest + frameHeaderSize))
        return {};
    const QByteArray page = log.read(pageSize);
    return page.size() == pageSize ? digestOf(page.constData(), pageSize) : QByteArray();
}

// SQLite starts a checkpointed log over at the first frame of the next write, long before that
// write commits: the checkpoint sequence and salt-1 one up, salt-2 new. A run cut off inside such
// a write leaves that header, which no record could have caught.
bool startedOverFrom(const QByteArray& recorded, const QByteArray& id)
{
    return bigEndianAt(id, 0) == bigEndianAt(recorded, 0) + 1
        && bigEndianAt(id, 4) == bigEndianAt(recorded, 4) + 1;
}

// The record's id while the file has no log: it matches no log.
QByteArray noLog()
{
    return QByteArray(idSize, '\0');
}

// An earlier version's record, trusted only where it was sound: the log it names or its start
// over, and the file as its last checkpoint left it. One left in a checkpoint proves nothing.
bool isOwnLogByOldRecord(const QString& databaseFile, const QByteArray& record, const QByteArray& id)
{
    if (record.size() != idSize + oldStampSize)
        return false;
    const QByteArray recordedId = record.left(idSize);
    if (recordedId == noLog() || (id != recordedId && !startedOverFrom(recordedId, id)))
        return false;
    return oldFileStamp(databaseFile) == record.mid(idSize, oldStampSize);
}

} // namespace

WalRecord::WalRecord(QString databaseFile)
    : _file(std::move(databaseFile))
{
}

QString WalRecord::recordPath(const QString& databaseFile)
{
    return logPath(databaseFile) + QStringLiteral(".id");
}

std::optional<QByteArray> WalRecord::logId(const QString& databaseFile)
{
    // SQLite locks the file and its -shm, never the -wal: closing this handle drops no lock of
    // the process's connections.
    QFile log(logPath(databaseFile));
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = log.read(headerSize);
    if (!validHeader(header))
        return std::nullopt;
    return header.mid(idOffset, idSize);
}

bool WalRecord::isOwnLog(const QString& databaseFile)
{
    if (QFileInfo(databaseFile + QStringLiteral("-journal")).size() > 0)
        return false;
    const auto id = logId(databaseFile);
    if (!id)
        return false;
    QFile file(recordPath(databaseFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = file.readAll();
    if (!record.startsWith(recordMagic))
        return isOwnLogByOldRecord(databaseFile, record, *id);
    const bool inCheckpoint = record.size() == markedSize && record.at(recordSize) == checkpointing;
    if (record.size() != recordSize && !inCheckpoint)
        return false;
    const QByteArray recordedId = record.mid(recordMagic.size(), idSize);
    if (recordedId == noLog() || (*id != recordedId && !startedOverFrom(recordedId, *id)))
        return false;
    const QByteArray state = fileStateOf(databaseFile);
    if (state.isEmpty())
        return false;
    const QByteArray recordedState = record.mid(recordMagic.size() + idSize, stateSize);
    // Nothing but a checkpoint writes the file: a file written since (copied over, even with the
    // same content) is not the one the log was left beside.
    if (!inCheckpoint)
        return state == recordedState;
    // Cut off in a checkpoint, which writes the file: a later write, never an earlier one, and its
    // first page the one before it, the newest the log held as it began, or one the log holds
    // after the one before it (the checkpoint writes a page's newest frame in the part it copies).
    const auto timeOf = [](const QByteArray& s) {
        qint64 t = 0;
        memcpy(&t, s.constData() + sizeSize, timeSize);
        return t;
    };
    if (timeOf(state) < timeOf(recordedState))
        return false;
    const QByteArray firstPage = state.right(digestSize);
    const QByteArray before = record.mid(recordSize + 1, digestSize);
    const QByteArray newest = record.mid(recordSize + 1 + digestSize, digestSize);
    if (firstPage == before || firstPage == newest)
        return true;
    QList<QByteArray> committed;
    QList<QByteArray> pending;
    walkLog(databaseFile, [&](quint32 page, bool commit, const QByteArray& frame) {
        if (page == 1)
            pending.append(digestOf(frame.constData() + frameHeaderSize, frame.size() - frameHeaderSize));
        if (commit) {
            committed += pending;
            pending.clear();
        }
        return true;
    });
    const qsizetype from = committed.lastIndexOf(before) + 1;
    return committed.indexOf(firstPage, from) >= 0;
}

bool WalRecord::holdsCommit(const QString& databaseFile)
{
    bool holds = false;
    walkLog(databaseFile, [&](quint32, bool commit, const QByteArray&) {
        holds = commit;
        return !commit;
    });
    return holds;
}

void WalRecord::follow(sqlite3* handle, int checkpointPages)
{
    _checkpointPages = checkpointPages;
    sqlite3_wal_hook(handle, &WalRecord::afterCommit, this);
    update();
}

void WalRecord::update()
{
    write(false);
}

void WalRecord::write(bool inCheckpoint)
{
    std::lock_guard lock(_mutex);
    inCheckpoint = inCheckpoint || _checkpoints > 0;
    // Read at each write: a checkpoint may write the file twice within the clock's step.
    const QByteArray state = fileStateOf(_file);
    if (state.isEmpty())
        return;
    if (!inCheckpoint) {
        _checkpointMark.clear();
    } else if (_checkpointMark.isEmpty()) {
        // As the checkpoint begins, before it writes the file.
        const QByteArray newest = newestFirstPageInLog(_file);
        _checkpointMark
            = checkpointing + state.right(digestSize) + (newest.isEmpty() ? state.right(digestSize) : newest);
    }
    // Without a log the record matches none: a log is known only by the header it was seen with.
    const QByteArray now = recordMagic + logId(_file).value_or(noLog()) + state + _checkpointMark;
    if (now == _written)
        return;
    QSaveFile record(recordPath(_file));
    if (!record.open(QIODevice::WriteOnly) || record.write(now) != now.size() || !record.commit())
        return;
    _written = now;
}

void WalRecord::forgetIfLogGone()
{
    std::lock_guard lock(_mutex);
    if (QFileInfo(logPath(_file)).size() > 0)
        return;
    QFile::remove(recordPath(_file));
    _written.clear();
}

int WalRecord::afterCommit(void* self, sqlite3* handle, const char* name, int pages)
{
    auto* record = static_cast<WalRecord*>(self);
    record->update();
    if (record->_checkpointPages > 0 && pages >= record->_checkpointPages)
        record->checkpoint(handle, name);
    return SQLITE_OK;
}

void WalRecord::checkpoint(sqlite3* handle, const char* name)
{
    {
        std::lock_guard lock(_mutex);
        ++_checkpoints;
    }
    write(true);
    sqlite3_wal_checkpoint(handle, name);
    {
        std::lock_guard lock(_mutex);
        --_checkpoints;
    }
    // The checkpoint wrote the file: its new first page goes with the log.
    update();
}

void WalRecord::beforeCheckpoint()
{
    write(true);
}

} // namespace tavlo::db
