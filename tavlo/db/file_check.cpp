#include "tavlo/db/file_check.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/sql_cursor.h"

#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace tavlo::db {

namespace {

struct FileCheckConnection {
    sqlite3* handle = nullptr;
    ~FileCheckConnection()
    {
        if (handle)
            sqlite3_close_v2(handle);
    }
};

[[noreturn]] void throwFileCheck(sqlite3* handle, int rc, const QString& what)
{
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    const QString message
        = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(code, message, what);
}

void openFileCheck(FileCheckConnection& conn, const QString& path, bool readOnly)
{
    const QByteArray file = path.toUtf8();
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &conn.handle, flags, nullptr);
    if (rc != SQLITE_OK)
        throwFileCheck(conn.handle, rc, QStringLiteral("open ") + path);
    sqlite3_extended_result_codes(conn.handle, 1);
}

QStringList runFileCheck(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwFileCheck(handle, rc, QString::fromUtf8(sql));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> keep(stmt, sqlite3_finalize);
    QStringList lines;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        lines.append(text ? QString::fromUtf8(text) : QString());
    }
    if (rc != SQLITE_DONE)
        throwFileCheck(handle, rc, QString::fromUtf8(sql));
    return lines;
}

} // namespace

QStringList quickCheck(DbContext& c)
{
    QStringList lines;
    c.each(QStringLiteral("PRAGMA quick_check"), {}, [&](const SqlCursor& row) {
        const std::string_view text = row.utf8(0);
        lines.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    });
    return lines;
}

QFuture<QStringList> quickCheck(AppDatabase& database)
{
    return database.run([](DbContext& c) { return quickCheck(c); });
}

QStringList quickCheckFile(const QString& path, bool readOnly)
{
    FileCheckConnection conn;
    openFileCheck(conn, path, readOnly);
    return runFileCheck(conn.handle, "PRAGMA quick_check");
}

QStringList quickCheckFileAlone(const QString& path)
{
    // Immutable: SQLite reads the file as it lies, without its -wal, and takes no lock.
    FileCheckConnection conn;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    const int rc = sqlite3_open_v2(
        uri.constData(), &conn.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throwFileCheck(conn.handle, rc, QStringLiteral("open ") + path);
    sqlite3_extended_result_codes(conn.handle, 1);
    return runFileCheck(conn.handle, "PRAGMA quick_check");
}

void settleJournal(const QString& path)
{
    FileCheckConnection conn;
    openFileCheck(conn, path, false);
    // The first read recovers the journal; closing checkpoints and removes the -wal.
    runFileCheck(conn.handle, "SELECT COUNT(*) FROM sqlite_schema");
    const int rc = sqlite3_close(conn.handle);
    conn.handle = nullptr;
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("close ") + path);
}

} // namespace tavlo::db
