#pragma once

#include "tavlo/db/app_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavlo {

// A failure reported by the file system (open, write, rename, delete), with the path it concerns.
class FileSystemError : public AppError {
public:
    FileSystemError(QString operation, QString path, QString reason);
    const QString& path() const noexcept { return _path; }

private:
    QString _path;
};

// The file-system calls of the settings store, the diagnostics log and the log export. Behind an
// interface so that tests can make a call fail.
class FileOps {
public:
    virtual ~FileOps() = default;

    virtual bool exists(const QString& path) = 0;
    // The file's size in bytes, or -1 when it does not exist.
    virtual qint64 size(const QString& path) = 0;
    // The whole content, or none when the file cannot be read.
    virtual std::optional<QByteArray> read(const QString& path) = 0;
    // Replaces the content and flushes it to disk; throws FileSystemError.
    virtual void writeFlushed(const QString& path, const QByteArray& data) = 0;
    // Renames over an existing target in one step; throws FileSystemError.
    virtual void rename(const QString& from, const QString& to) = 0;
    // Deletes a file; false when it could not be deleted (a missing file counts as deleted).
    virtual bool remove(const QString& path) = 0;
    // Full paths of the files directly in `directory` whose names start with `namePrefix`;
    // throws FileSystemError when the directory cannot be listed.
    virtual QStringList list(const QString& directory, const QString& namePrefix) = 0;

    // Puts `data` in place of `target` in one step: written whole and flushed under a name no other
    // file has (in `dir`, `prefix` + a fresh id + ".tmp"), then renamed over `target`; the
    // temporary file goes again when either step fails. Throws FileSystemError.
    void replaceThroughTemporary(
        const QString& target, const QByteArray& data, const QString& dir, const QString& prefix);

    // The real file system; process-wide, usable from any thread.
    static FileOps& real();
};

} // namespace tavlo
