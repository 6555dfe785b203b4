/*
 * Carries out the FileOps calls on the real disk through Qt, with direct Windows or POSIX calls
 * for flushing and renaming. A safe replacement chains two of them: the data is written and
 * flushed under a temporary name, then renamed over the target. Failures to write, rename or list
 * throw FileSystemError, while reading, measuring and removing report theirs in the return value.
 */
#include "tavlo/services/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavlo {

FileSystemError::FileSystemError(QString operation, QString path, QString reason)
    : AppError(QStringLiteral("%1 failed for %2: %3").arg(operation, path, reason))
    , _path(std::move(path))
{
}

namespace {

QString lastErrorText()
{
    // errno is overwritten by later calls, so this must run right after the one that failed.
    return QString::fromLocal8Bit(std::strerror(errno));
}

class RealFileOps final : public FileOps {
public:
    bool exists(const QString& path) override { return QFileInfo(path).isFile(); }

    qint64 size(const QString& path) override
    {
        const QFileInfo info(path);
        return info.isFile() ? info.size() : -1;
    }

    std::optional<QByteArray> read(const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray data = file.readAll();
        // readAll() returns whatever it got before an error, so without this check a partial
        // content would pass as the whole.
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        return data;
    }

    void writeFlushed(const QString& path, const QByteArray& data) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemError(QStringLiteral("open"), path, file.errorString());
        // flush() only moves QFile's buffer to the system; the sync below then forces it to disk.
        if (file.write(data) != data.size() || !file.flush())
            throw FileSystemError(QStringLiteral("write"), path, file.errorString());
#ifdef Q_OS_WIN
        if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))))
            throw FileSystemError(QStringLiteral("flush"), path, QStringLiteral("FlushFileBuffers"));
#else
        if (::fsync(file.handle()) != 0)
            throw FileSystemError(QStringLiteral("flush"), path, lastErrorText());
#endif
        file.close();
    }

    void rename(const QString& from, const QString& to) override
    {
#ifdef Q_OS_WIN
        // Without MOVEFILE_REPLACE_EXISTING an existing target would make the move fail.
        if (!MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                reinterpret_cast<const wchar_t*>(to.utf16()),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw FileSystemError(QStringLiteral("rename"), from, QStringLiteral("MoveFileExW"));
#else
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throw FileSystemError(QStringLiteral("rename"), from, lastErrorText());
        // The new name must reach the disk too, or a crash could bring the old file back.
        const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
        // The rename has already taken effect here, so a directory that cannot be opened raises no
        // error.
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
#endif
    }

    bool remove(const QString& path) override
    {
        QFileInfo info(path);
        // exists() follows links and is false for a dangling one, which still has to be deleted.
        if (!info.exists() && !info.isSymLink())
            return true;
        return QFile::remove(path);
    }

    QStringList list(const QString& directory, const QString& namePrefix) override
    {
        QDir dir(directory);
        if (!dir.exists())
            throw FileSystemError(QStringLiteral("list"), directory, QStringLiteral("no such directory"));
        QStringList out;
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            // Compared literally and case-sensitively; in a QDir name filter, * and ? would act as
            // wildcards.
            if (name.startsWith(namePrefix))
                out.append(dir.filePath(name));
        }
        return out;
    }
};

} // namespace

// `dir` must be on the same file system as `target`, because neither platform's rename call here
// moves a file across volumes.
void FileOps::replaceThroughTemporary(
    const QString& target, const QByteArray& data, const QString& dir, const QString& prefix)
{
    const QString temporary = QDir(dir).filePath(
        prefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
    try {
        writeFlushed(temporary, data);
        rename(temporary, target);
    } catch (...) {
        // Reports failure by its result, which is ignored so that the first error reaches the
        // caller.
        remove(temporary);
        throw;
    }
}

FileOps& FileOps::real()
{
    static RealFileOps ops;
    return ops;
}

} // namespace tavlo
