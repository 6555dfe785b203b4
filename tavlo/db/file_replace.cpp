#include "tavlo/db/file_replace.h"

#include "tavlo/db/app_error.h"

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
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read %1: %2").arg(from, in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            throw AppError(QStringLiteral("Could not read %1: %2").arg(from, in.errorString()));
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n)
            throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
    }
    if (!flushToDisk(out))
        throw AppError(QStringLiteral("Could not write %1: %2").arg(to, out.errorString()));
}

} // namespace tavlo::db
