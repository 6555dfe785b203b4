#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace tavlo::db {

// Opens `file` with `flags` (SQLITE_OPEN_*), extended result codes on; throws SqliteError naming
// the file (`shownAs` where `file` is a URI) when it cannot. The caller closes the handle.
sqlite3* openSqlite(const QString& file, int flags, const QString& shownAs = {});

// Throws SQLite's last error on `handle` as a SqliteError naming `what`; without a handle, the
// text of the result code `rc`.
[[noreturn]] void throwSqliteError(sqlite3* handle, int rc, const QString& what);

// Every row `sql` answers, its columns as text (NULL as a null string). Throws SqliteError.
QList<QStringList> sqliteRows(sqlite3* handle, const char* sql);

// A short-lived connection of this program's own to a file no connection of the worker's needs
// (a check, a copy): opened at once, closed when it goes unless closed before.
class FileConnection {
public:
    // Throws SqliteError when the file cannot be opened; `shownAs` as for openSqlite.
    FileConnection(const QString& file, int flags, const QString& shownAs = {});
    ~FileConnection();
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    sqlite3* handle() const { return _handle; }
    // Closes it now: the last connection's close is what writes a -wal into the file and removes
    // it. Throws SqliteError naming the file when SQLite cannot close it.
    void close();

private:
    QString _shownAs;
    sqlite3* _handle = nullptr;
};

} // namespace tavlo::db
