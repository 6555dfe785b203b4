#include "tavlo/db/sqlite_layer_file.h"

#include "tavlo/db/app_error.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace tavlo::db {

namespace {

sqlite3_file* fileOf(const QByteArray& handle)
{
    return reinterpret_cast<sqlite3_file*>(const_cast<char*>(handle.constData()));
}

} // namespace

SqliteLayerFile::SqliteLayerFile(const QString& path)
    : _path(path)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        throw AppError(QStringLiteral("Could not read %1: no file layer").arg(path));
    const QByteArray absolute = QFileInfo(path).absoluteFilePath().toUtf8();
    // Named as SQLite names a database file it opens, which its file layer may read parameters of.
    _name = const_cast<char*>(sqlite3_create_filename(absolute.constData(), "", "", 0, nullptr));
    if (!_name)
        throw AppError(QStringLiteral("Could not read %1: out of memory").arg(path));
    _handle = QByteArray(vfs->szOsFile, '\0');
    sqlite3_file* file = fileOf(_handle);
    int flags = 0;
    const int rc = vfs->xOpen(vfs, _name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    _open = file->pMethods != nullptr;
    if (rc != SQLITE_OK) {
        // A file the layer opened has methods to close it by, even when the open then failed.
        if (_open)
            file->pMethods->xClose(file);
        _open = false;
        sqlite3_free_filename(_name);
        _name = nullptr;
        fail(rc);
    }
}

SqliteLayerFile::~SqliteLayerFile()
{
    if (_open) {
        sqlite3_file* file = fileOf(_handle);
        file->pMethods->xClose(file);
    }
    sqlite3_free_filename(_name);
}

void SqliteLayerFile::fail(int code) const
{
    throw AppError(
        QStringLiteral("Could not read %1: %2").arg(_path, QString::fromUtf8(sqlite3_errstr(code))));
}

qint64 SqliteLayerFile::size() const
{
    sqlite3_file* file = fileOf(_handle);
    sqlite3_int64 size = 0;
    const int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        fail(rc);
    // The layer tells a file of one byte as empty (a byte it writes into a new file on some file
    // systems); such a file is read as it is.
    if (size == 0 && QFileInfo(_path).size() == 1)
        return 1;
    return size;
}

QByteArray SqliteLayerFile::read(qint64 offset, int bytes) const
{
    const qint64 left = std::max<qint64>(0, size() - offset);
    QByteArray out(int(std::min<qint64>(bytes, left)), '\0');
    if (out.isEmpty())
        return out;
    sqlite3_file* file = fileOf(_handle);
    const int rc = file->pMethods->xRead(file, out.data(), int(out.size()), offset);
    // A short read (the file cut meanwhile) answers what was there.
    if (rc == SQLITE_IOERR_SHORT_READ) {
        out.resize(int(std::min<qint64>(out.size(), std::max<qint64>(0, size() - offset))));
        return out;
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return out;
}

} // namespace tavlo::db
