/*
 * Holds one raw SQLite handle from open to close and turns its errors into exceptions.
 */
#include "tavlo/db/side_connection.h"

#include "tavlo/db/db_worker.h"
#include "tavlo/db/file_connection.h"

#include <sqlite3.h>

namespace tavlo::db {

SideConnection::SideConnection(const QString& file)
    : _handle(openSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
{
    sqlite3_db_config(_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(_handle, DbWorker::busyTimeoutMs);
}

SideConnection::~SideConnection()
{
    // Also accepts a handle with unfinalized statements, freeing it after the last one.
    sqlite3_close_v2(_handle);
}

void SideConnection::fail(const QString& what) const
{
    throwSqliteError(_handle, SQLITE_ERROR, what);
}

} // namespace tavlo::db
