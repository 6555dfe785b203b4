#pragma once

#include <QByteArray>
#include <QString>

namespace tavlo::db {

// A file opened for reading through SQLite's own file layer rather than a descriptor of this
// program's: closing any descriptor of a file drops every POSIX lock the process holds on it
// (the locks belong to the process and the file, not to a descriptor), so a read of the live
// database that way would take the running connections' locks away, and a connection of another
// process could then write or fold the log under them. SQLite keeps a descriptor it closes while
// its connections' locks on the file stand. Not for a -shm file, whose locks SQLite holds apart.
class SqliteLayerFile {
public:
    // Throws AppError naming the file when it cannot be opened.
    explicit SqliteLayerFile(const QString& path);
    ~SqliteLayerFile();
    SqliteLayerFile(const SqliteLayerFile&) = delete;
    SqliteLayerFile& operator=(const SqliteLayerFile&) = delete;

    qint64 size() const;
    // Up to `bytes` bytes from `offset`, fewer at the end of the file. Throws AppError when the read fails.
    QByteArray read(qint64 offset, int bytes) const;

private:
    [[noreturn]] void fail(int code) const;

    QString _path;
    QByteArray _handle; // SQLite's file object, of the size its layer asks
    char* _name = nullptr; // the file's name as SQLite names a database file it opens
    bool _open = false;
};

} // namespace tavlo::db
