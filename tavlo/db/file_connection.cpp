/*
 * Puts SQLite's C calls behind functions that report failure as a SqliteError. openSqlite makes a
 * handle, sqliteRows runs one statement on it, and FileConnection owns such a handle until close()
 * or its destructor. The code and text of an error belong to the handle, so they are read before
 * it is closed.
 */
#include "tavlo/db/file_connection.h"

#include "tavlo/db/app_error.h"

#include <sqlite3.h>

#include <memory>

namespace tavlo::db {

sqlite3* openSqlite(const QString& file, int flags, const QString& shownAs)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        const QString message
            = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite mostly gives a handle even when opening fails, and that one has to be closed as
        // well; a null handle is accepted and ignored.
        sqlite3_close_v2(handle);
        throw SqliteError(code, message, QStringLiteral("open ") + (shownAs.isEmpty() ? file : shownAs));
    }
    sqlite3_extended_result_codes(handle, 1);
    return handle;
}

void throwSqliteError(sqlite3* handle, int rc, const QString& what)
{
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    const QString message
        = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(code, message, what);
}

QList<QStringList> sqliteRows(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(handle, rc, QString::fromUtf8(sql));
    // Finalizes the statement on the way out, by return or by throw; one left open would make a
    // later close() fail with SQLITE_BUSY.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> keep(stmt, sqlite3_finalize);
    QList<QStringList> rows;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.append(text ? QString::fromUtf8(text) : QString());
        }
        rows.append(row);
    }
    // The loop also ends on an error, and the rows gathered until then are dropped with the throw.
    if (rc != SQLITE_DONE)
        throwSqliteError(handle, rc, QString::fromUtf8(sql));
    return rows;
}

FileConnection::FileConnection(const QString& file, int flags, const QString& shownAs)
    : _shownAs(shownAs.isEmpty() ? file : shownAs)
    , _handle(openSqlite(file, flags, shownAs))
{
}

FileConnection::~FileConnection()
{
    // A destructor has no good way to report failure: with a statement still open,
    // sqlite3_close_v2 puts the closing off where sqlite3_close would refuse.
    if (_handle)
        sqlite3_close_v2(_handle);
}

void FileConnection::close()
{
    // When SQLite refuses, the handle stays open and _handle stays set, so the destructor still
    // closes it. After a success _handle is null, and a second call does nothing.
    const int rc = sqlite3_close(_handle);
    if (rc == SQLITE_OK)
        _handle = nullptr;
    else
        throwSqliteError(nullptr, rc, QStringLiteral("close ") + _shownAs);
}

} // namespace tavlo::db
