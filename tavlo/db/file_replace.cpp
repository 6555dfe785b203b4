#include "tavlo/db/file_replace.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/sqlite_layer_file.h"

#include <QFile>
#include <QFileInfo>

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

namespace tavlo::db {

namespace {

QString fileReplaceErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool flushToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

void replaceFileAtomically(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
            reinterpret_cast<const wchar_t*>(to.utf16()), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw AppError(
            QStringLiteral("Could not rename %1 to %2 (error %3)").arg(from, to).arg(GetLastError()));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw AppError(QStringLiteral("Could not rename %1 to %2: %3").arg(from, to, fileReplaceErrno()));
    // The new name must reach the disk too, or a power cut could bring the old file back.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

void copyFileFlushed(const QString& from, const QString& to)
{
    // Read through SQLite's file layer: `from` may be the live database or its log, whose
    // connections' locks a descriptor of our own would drop as it closes.
    const SqliteLayerFile in(from);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
    constexpr int chunk = 1 << 20;
    for (qint64 at = 0;; at += chunk) {
        const QByteArray bytes = in.read(at, chunk);
        if (bytes.isEmpty())
            break;
        if (out.write(bytes) != bytes.size())
            throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
    }
    if (!flushToDisk(out))
        throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
}

} // namespace tavlo::db
