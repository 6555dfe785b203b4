/*
 * Checks a chosen picture and installs its bytes as the one logo file of a directory. The checks
 * run from cheap to costly, size on disk, then the header's dimensions, then a full decode, and
 * nothing is written until all have passed. Only after the new file is in place are copies under
 * the other logo names removed. The asynchronous form runs the same steps as a file job.
 */
#include "tavlo/services/logo_file.h"

#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/logo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tavlo {

LogoRefusedError::LogoRefusedError(Reason reason, const QString& path, const QString& detail)
    : AppError(QStringLiteral("logo refused (%1): %2").arg(detail, QFileInfo(path).fileName()))
    , _reason(reason)
{
}

QStringList LogoFile::names()
{
    return { QStringLiteral("logo.png"), QStringLiteral("logo.jpg"), QStringLiteral("logo.jpeg"),
        QStringLiteral("logo.webp") };
}

QString LogoFile::targetFor(const QString& source, const QString& dir)
{
    // Only the last extension counts: "My.Shop.PNG" gives "logo.png".
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix.isEmpty())
        return {};
    return QDir(dir).filePath(QStringLiteral("logo.") + suffix);
}

QString LogoFile::adoptSync(const QString& source, const QString& dir, FileOps& files)
{
    using Reason = LogoRefusedError::Reason;
    const QString target = targetFor(source, dir);
    if (target.isEmpty())
        throw LogoRefusedError(Reason::notPicture, source, QStringLiteral("no extension"));

    // Refused before it is read whole: a huge file never reaches memory.
    const qint64 size = files.size(source);
    // A negative size stands for a file that is not there.
    if (size < 0)
        throw FileSystemError(QStringLiteral("read"), source, QStringLiteral("no such file"));
    if (size > ShopLogo::maxFileBytes)
        throw LogoRefusedError(Reason::tooBig, source, QStringLiteral("%1 bytes").arg(size));
    const std::optional<QByteArray> bytes = files.read(source);
    if (!bytes)
        throw FileSystemError(QStringLiteral("read"), source, QStringLiteral("cannot be read"));
    // Checked again on the bytes in hand, as the file may have grown since its size was asked.
    if (bytes->size() > ShopLogo::maxFileBytes)
        throw LogoRefusedError(Reason::tooBig, source, QStringLiteral("%1 bytes").arg(bytes->size()));
    {
        // The header's size first, so that a picture too large to decode is named so.
        QByteArray data = *bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        const QSize pixels = reader.size();
        // A header that gives no size passes here and is left to the full decode below.
        if (pixels.isValid() && qint64(pixels.width()) * pixels.height() > ShopLogo::maxSourcePixels)
            throw LogoRefusedError(
                Reason::tooBig, source, QStringLiteral("%1 x %2").arg(pixels.width()).arg(pixels.height()));
    }
    QString why;
    // The decoded picture is only a test and is dropped; the copy keeps the source's original
    // bytes and dimensions.
    if (ShopLogo::decode(*bytes, &why).isNull())
        throw LogoRefusedError(Reason::notPicture, source, why);

    // Whole and flushed under a name no logo has, then in place in one step.
    files.replaceThroughTemporary(target, *bytes, dir, QStringLiteral(".logo-"));
    const QString targetName = QFileInfo(target).fileName();
    // The target is skipped whatever its case, or the fresh logo would be deleted. After adopting
    // a PNG, this removes "logo.jpg", "logo.jpeg" and "logo.webp" where they exist.
    for (const QString& name : names()) {
        if (name.compare(targetName, Qt::CaseInsensitive) == 0)
            continue;
        const QString other = QDir(dir).filePath(name);
        if (files.exists(other))
            files.remove(other);
    }
    return target;
}

QFuture<QString> LogoFile::adopt(const QString& source, const QString& dir, FileOps& files)
{
    // The job holds a bare pointer, so `files` must outlive the returned future's work; the two
    // paths are copied.
    FileOps* ops = &files;
    return runFileJob([source, dir, ops] { return adoptSync(source, dir, *ops); });
}

} // namespace tavlo
