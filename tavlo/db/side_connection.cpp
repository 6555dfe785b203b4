#include "tavlo/db/side_connection.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/db_worker.h"

#include <sqlite3.h>

namespace tavlo::db {

sqlite3* openSqlite(const QString& file, int flags)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        const QString message
            = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw SqliteError(code, message, QStringLiteral("open ") + file);
    }
    sqlite3_extended_result_codes(handle, 1);
    return handle;
}

SideConnection::SideConnection(const QString& file)
    : _handle(openSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
{
    sqlite3_db_config(_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(_handle, DbWorker::busyTimeoutMs);
}

SideConnection::~SideConnection()
{
    sqlite3_close_v2(_handle);
}

void SideConnection::fail(const QString& what) const
{
    throw SqliteError(sqlite3_extended_errcode(_handle), QString::fromUtf8(sqlite3_errmsg(_handle)), what);
}

} // namespace tavlo::db
