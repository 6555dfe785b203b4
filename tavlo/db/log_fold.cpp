#include "tavlo/db/log_fold.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/file_connection.h"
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
        try {
            FileConnection conn(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
            // The first read plays the -wal or rolls the -journal back.
            sqliteRows(conn.handle(), "SELECT COUNT(*) FROM sqlite_schema");
            if (QFileInfo(copy + QStringLiteral("-wal")).exists()) {
                // busy, frames in the log, frames written into the file: all of them, or the copy
                // would lack commits once its log goes.
                const QList<QStringList> done = sqliteRows(conn.handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
                if (done.size() != 1 || done[0].size() != 3 || done[0][0] != QLatin1String("0")
                    || done[0][1] != done[0][2])
                    throw LogNotTakenError(
                        QStringLiteral("The log of %1 could not be written into its copy whole").arg(source));
            }
            for (const QStringList& row : sqliteRows(conn.handle(), "PRAGMA integrity_check"))
                check.append(row.value(0));
            conn.close();
        } catch (const SqliteError& e) {
            throw LogNotTakenError(
                QStringLiteral("%1 (%2, %3)").arg(e.sqliteMessage(), e.sql()).arg(e.extendedCode()));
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
