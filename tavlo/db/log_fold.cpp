#include "tavlo/db/log_fold.h"

#include "tavlo/db/file_replace.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tavlo::db {

namespace {

const QStringList logSuffixes { QStringLiteral("-wal"), QStringLiteral("-journal") };
const QStringList companionSuffixes { QStringLiteral("-wal"), QStringLiteral("-shm"),
    QStringLiteral("-journal") };

// A -wal shorter than this holds no frame: 32 bytes of header.
constexpr qint64 walHeaderSize = 32;

struct FoldConnection {
    sqlite3* handle = nullptr;
    ~FoldConnection()
    {
        if (handle)
            sqlite3_close_v2(handle);
    }
};

[[noreturn]] void throwFold(sqlite3* handle, int rc, const QString& what)
{
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    const QString message
        = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw LogNotTakenError(QStringLiteral("%1 (%2, %3)").arg(message, what).arg(code));
}

// Every row's columns as text.
QList<QStringList> rowsOf(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwFold(handle, rc, QString::fromUtf8(sql));
    QList<QStringList> rows;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.append(text ? QString::fromUtf8(text) : QString());
        }
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throwFold(handle, rc, QString::fromUtf8(sql));
    return rows;
}

void removeCopy(const QString& copy)
{
    QFile::remove(copy);
    for (const QString& suffix : companionSuffixes)
        QFile::remove(copy + suffix);
}

} // namespace

bool hasLog(const QString& path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > walHeaderSize
        || QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

QStringList copyWithOwnLog(const QString& source, const QString& copy)
{
    removeCopy(copy);
    try {
        copyFileFlushed(source, copy);
        // The -shm is not taken: SQLite builds it anew from the log.
        for (const QString& suffix : logSuffixes) {
            if (QFileInfo(source + suffix).isFile())
                copyFileFlushed(source + suffix, copy + suffix);
        }
        QStringList check;
        {
            FoldConnection conn;
            const QByteArray file = copy.toUtf8();
            const int rc = sqlite3_open_v2(
                file.constData(), &conn.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK)
                throwFold(conn.handle, rc, QStringLiteral("open ") + copy);
            sqlite3_extended_result_codes(conn.handle, 1);
            // The first read plays the -wal or rolls the -journal back.
            rowsOf(conn.handle, "SELECT COUNT(*) FROM sqlite_schema");
            if (QFileInfo(copy + QStringLiteral("-wal")).exists()) {
                // busy, frames in the log, frames written into the file: all of them, or the copy
                // would lack commits once its log goes.
                const QList<QStringList> done = rowsOf(conn.handle, "PRAGMA wal_checkpoint(TRUNCATE)");
                if (done.size() != 1 || done[0].size() != 3 || done[0][0] != QLatin1String("0")
                    || done[0][1] != done[0][2])
                    throw LogNotTakenError(
                        QStringLiteral("The log of %1 could not be written into its copy whole").arg(source));
            }
            for (const QStringList& row : rowsOf(conn.handle, "PRAGMA integrity_check"))
                check.append(row.value(0));
            const int closed = sqlite3_close(conn.handle);
            conn.handle = nullptr;
            if (closed != SQLITE_OK)
                throwFold(nullptr, closed, QStringLiteral("close ") + copy);
        }
        // What is left beside the copy holds nothing SQLite would take: the log is in the file.
        for (const QString& suffix : companionSuffixes)
            QFile::remove(copy + suffix);
        return check;
    } catch (...) {
        removeCopy(copy);
        throw;
    }
}

} // namespace tavlo::db
