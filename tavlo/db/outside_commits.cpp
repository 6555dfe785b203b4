#include "tavlo/db/outside_commits.h"

#include <sqlite3.h>

namespace tavlo::db {

namespace {

// The shared index begins with its header (48 bytes, written twice, the first copy last), in
// pages of 32 KiB.
constexpr int indexPageSize = 32768;
constexpr int headerSize = 48;

bool anyStatementRunning(sqlite3* handle)
{
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt;
         stmt = sqlite3_next_stmt(handle, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            return true;
    }
    return false;
}

qint64 dataVersion(sqlite3* handle)
{
    sqlite3_stmt* stmt = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

} // namespace

void OutsideCommits::attach(sqlite3* handle)
{
    std::lock_guard lock(_mutex);
    _wal = true;
    map(handle);
}

void OutsideCommits::map(sqlite3* handle)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return;
    // The region SQLite mapped already, never extended here: none until the first read in WAL mode
    // made the index. It stays mapped until the log closes.
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, indexPageSize, 0, &region) != SQLITE_OK || !region)
        return;
    _index = static_cast<const volatile char*>(region);
    _header.clear();
}

void OutsideCommits::detach()
{
    std::lock_guard lock(_mutex);
    _wal = false;
    _index = nullptr;
    _header.clear();
}

QByteArray OutsideCommits::headerNow() const
{
    QByteArray header(headerSize, Qt::Uninitialized);
    for (int i = 0; i < headerSize; ++i)
        header[i] = _index[i];
    return header;
}

qint64 OutsideCommits::note(sqlite3* handle)
{
    std::lock_guard lock(_mutex);
    if (!handle || !sqlite3_get_autocommit(handle) || anyStatementRunning(handle))
        return _count;
    if (_wal && !_index)
        map(handle);
    // The header before data_version: a commit between the two is counted now and read again next
    // time, never taken as seen.
    const QByteArray header = _index ? headerNow() : QByteArray();
    if (!header.isEmpty() && header == _header)
        return _count;
    const qint64 version = dataVersion(handle);
    if (version < 0) {
        _header.clear();
        return _count;
    }
    if (_dataVersion >= 0 && version != _dataVersion)
        ++_count;
    _dataVersion = version;
    _header = header;
    return _count;
}

std::optional<qint64> OutsideCommits::seen() const
{
    std::lock_guard lock(_mutex);
    if (!_index || _header.isEmpty() || headerNow() != _header)
        return std::nullopt;
    return _count;
}

} // namespace tavlo::db
