#include "tavlo/db/wal_record.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

namespace tavlo::db {

namespace {

// The log's header: magic, format, page size, checkpoint sequence, salt-1, salt-2, checksums.
constexpr qint64 headerSize = 32;
constexpr qint64 idOffset = 12;
constexpr qint64 idSize = 12;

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
    QFile record(recordPath(databaseFile));
    if (!record.open(QIODevice::ReadOnly))
        return false;
    return record.readAll() == *id + stamp;
}

void WalRecord::follow(sqlite3* handle, int checkpointPages)
{
    _checkpointPages = checkpointPages;
    sqlite3_wal_hook(handle, &WalRecord::afterCommit, this);
    update();
}

void WalRecord::update()
{
    const auto id = logId(_file);
    const QByteArray stamp = fileStamp(_file);
    if (!id || stamp.isEmpty())
        return;
    const QByteArray now = *id + stamp;
    if (now == _written)
        return;
    QSaveFile record(recordPath(_file));
    if (!record.open(QIODevice::WriteOnly) || record.write(now) != now.size() || !record.commit())
        return;
    _written = now;
}

void WalRecord::forgetIfLogGone()
{
    if (QFileInfo(logPath(_file)).size() > 0)
        return;
    QFile::remove(recordPath(_file));
    _written.clear();
}

int WalRecord::afterCommit(void* self, sqlite3* handle, const char* name, int pages)
{
    auto* record = static_cast<WalRecord*>(self);
    record->update();
    if (record->_checkpointPages > 0 && pages >= record->_checkpointPages) {
        sqlite3_wal_checkpoint(handle, name);
        // The checkpoint wrote the file: its new stamp goes with the log.
        record->update();
    }
    return SQLITE_OK;
}

} // namespace tavlo::db
