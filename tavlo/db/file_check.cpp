#include "tavlo/db/file_check.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/file_connection.h"
#include "tavlo/db/sql_cursor.h"

#include <QUrl>

#include <sqlite3.h>

namespace tavlo::db {

namespace {

// The first column of every row `sql` answers.
QStringList firstColumn(sqlite3* handle, const char* sql)
{
    QStringList lines;
    for (const QStringList& row : sqliteRows(handle, sql))
        lines.append(row.value(0));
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
    const FileConnection conn(
        path, (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX);
    return firstColumn(conn.handle(), "PRAGMA quick_check");
}

QStringList quickCheckFileAlone(const QString& path)
{
    // Immutable: SQLite reads the file as it lies, without its -wal, and takes no lock.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    const FileConnection conn(
        QString::fromUtf8(uri), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, path);
    return firstColumn(conn.handle(), "PRAGMA quick_check");
}

void settleJournal(const QString& path)
{
    FileConnection conn(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    // The first read recovers the journal; closing checkpoints and removes the -wal.
    sqliteRows(conn.handle(), "SELECT COUNT(*) FROM sqlite_schema");
    conn.close();
}

} // namespace tavlo::db
