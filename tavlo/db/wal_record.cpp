#include "tavlo/db/wal_record.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <cstring>

namespace tavlo::db {

namespace {

// The log's header: magic, format, page size, checkpoint sequence, salt-1, salt-2, checksums.
constexpr qint64 headerSize = 32;
constexpr qint64 idOffset = 12;
constexpr qint64 idSize = 12;
constexpr qint64 stampSize = 16;
// Written after the stamp while a checkpoint runs: the checkpoint writes the file, so a run cut
// off in it leaves the file with a stamp the record cannot know yet.
constexpr char checkpointing = 'c';

QString logPath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral("-wal");
}

// The data file as the log's last checkpoint left it: its size and the time of its last write.
// In WAL mode only a checkpoint writes the file, so a file put in its place (a backup copied over
// it) carries another stamp, and the log must not be played onto it.
QByteArray fileStamp(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    if (!info.exists())
        return {};
    const qint64 values[] = { info.size(), info.lastModified().toMSecsSinceEpoch() };
    return QByteArray(reinterpret_cast<const char*>(values), sizeof values);
}

quint32 bigEndianAt(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// SQLite starts a checkpointed log over at the first frame of the next write, long before that
// write commits: the checkpoint sequence and salt-1 one up, salt-2 new. A run cut off inside such
// a write leaves that header, which no record could have caught.
bool startedOverFrom(const QByteArray& recorded, const QByteArray& id)
{
    return bigEndianAt(id, 0) == bigEndianAt(recorded, 0) + 1
        && bigEndianAt(id, 4) == bigEndianAt(recorded, 4) + 1;
}

// The record's id while the file has no log.
QByteArray noLog()
{
    return QByteArray(idSize, '\0');
}

qint64 stampTime(const QByteArray& stamp)
{
    qint64 values[2];
    memcpy(values, stamp.constData(), sizeof values);
    return values[1];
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
    if (header.size() != headerSize)
        return std::nullopt;
    // Big-endian 0x377f0682 or 0x377f0683, after the byte order of its checksums.
    if (header.left(3) != QByteArray::fromHex("377f06") || (quint8(header[3]) & 0xfe) != 0x82)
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
    const QByteArray stamp = fileStamp(databaseFile);
    if (stamp.isEmpty())
        return false;
    QFile file(recordPath(databaseFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = file.readAll();
    const bool inCheckpoint = record.size() == idSize + stampSize + 1 && record.back() == checkpointing;
    if (record.size() != idSize + stampSize && !inCheckpoint)
        return false;
    const QByteArray recordedId = record.left(idSize);
    const QByteArray recordedStamp = record.mid(idSize, stampSize);
    const bool begunAfter = recordedId == noLog() && bigEndianAt(*id, 0) == 0;
    if (*id != recordedId && !startedOverFrom(recordedId, *id) && !begunAfter)
        return false;
    // Cut off in a checkpoint, the file was written after the record: later, never earlier.
    return stamp == recordedStamp || (inCheckpoint && stampTime(stamp) >= stampTime(recordedStamp));
}

bool WalRecord::holdsCommit(const QString& databaseFile)
{
    // As SQLite reads a log at recovery: the header's checksum, then frame after frame while each
    // carries the header's salts and the running checksum; a commit frame names the file's size.
    QFile log(logPath(databaseFile));
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = log.read(headerSize);
    if (header.size() != headerSize || header.left(3) != QByteArray::fromHex("377f06")
        || (quint8(header[3]) & 0xfe) != 0x82)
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
    const quint32 pageSize = bigEndianAt(header, 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const QByteArray salts = header.mid(16, 8);
    constexpr qint64 frameHeaderSize = 24;
    for (;;) {
        const QByteArray frame = log.read(frameHeaderSize + pageSize);
        if (frame.size() != frameHeaderSize + qint64(pageSize) || bigEndianAt(frame, 0) == 0
            || frame.mid(8, 8) != salts)
            return false;
        sum(frame.constData(), 8);
        sum(frame.constData() + frameHeaderSize, pageSize);
        if (s1 != bigEndianAt(frame, 16) || s2 != bigEndianAt(frame, 20))
            return false;
        if (bigEndianAt(frame, 4) != 0)
            return true;
    }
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
    // Without a log yet, the record says so: the log SQLite begins at the first write (sequence 0,
    // new salts) is known as this file's even when a run is cut off before its first commit is recorded.
    const auto id = logId(_file);
    const QByteArray stamp = fileStamp(_file);
    if (stamp.isEmpty())
        return;
    QByteArray now = id.value_or(noLog()) + stamp;
    if (inCheckpoint)
        now += checkpointing;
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
    // The checkpoint wrote the file: its new stamp goes with the log.
    update();
}

void WalRecord::beforeCheckpoint()
{
    write(true);
}

} // namespace tavlo::db
