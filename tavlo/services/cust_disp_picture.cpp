/*
 * Checks a picture file, keeps one copy of it under a fixed base name, and makes small previews of
 * such files. The file's bytes are read once into memory, and the same bytes are checked and then
 * written, so a source that changes meanwhile cannot slip past the check. Adoption reports
 * refusals by exception, while the thumbnail path reports them through a null image and a reason
 * text.
 */
#include "tavlo/services/cust_disp_picture.h"

#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/image_service.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace tavlo {

namespace {

// This one list drives the copy names, the dialog patterns and the accepted extensions, so a kind
// added here reaches all three.
const char* const custDispKinds[] = { "png", "jpg", "jpeg", "webp", "bmp", "gif" };

// The display refuses a cut JPEG or PNG by its missing end mark, and so is it refused here.
bool custDispEndsWhole(const QByteArray& bytes, const QByteArray& format)
{
    return pictureEndsWhole(bytes.right(pictureTailBytes), format);
}

// The checks of the display's own reader, on the bytes in memory.
void custDispCheck(const QString& source, const QByteArray& bytes)
{
    using Reason = CustDispPictureRefused::Reason;
    // The limit is set before the reader decodes anything, which also covers formats that declare
    // no size up front.
    ImageService::limitDecoding();
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        throw CustDispPictureRefused(Reason::notPicture, source, QStringLiteral("not a picture"));
    const QSize declared = reader.size();
    // The estimate is four bytes a pixel, in 64 bits because the product can overflow an int:
    // 50000 x 50000 is already 2.5 billion pixels.
    if (declared.isValid()
        && qint64(declared.width()) * declared.height() * 4
            > qint64(ImageService::decodeLimitMb) * 1024 * 1024)
        throw CustDispPictureRefused(
            Reason::tooBig, source, QStringLiteral("%1 x %2").arg(declared.width()).arg(declared.height()));
    // Decoded small where the format allows: only whether it decodes matters here.
    if (declared.isValid() && std::max(declared.width(), declared.height()) > 512)
        reader.setScaledSize(declared.scaled(512, 512, Qt::KeepAspectRatio));
    // The buffer and its data are declared before the reader because the reader keeps pointers to
    // them. A 4000 x 3000 picture is asked for at 512 x 384 here.
    const QImage image = reader.read();
    if (image.isNull())
        throw CustDispPictureRefused(Reason::notPicture, source, reader.errorString());
    // A successful decode is not enough, since a decoder may fill in the missing rest of a cut
    // file. The end is therefore tested on the original bytes.
    if (!custDispEndsWhole(bytes, format))
        throw CustDispPictureRefused(Reason::notPicture, source, QStringLiteral("the file is cut short"));
}

} // namespace

CustDispPictureRefused::CustDispPictureRefused(Reason reason, const QString& path, const QString& detail)
    : AppError(QStringLiteral("display picture refused (%1): %2").arg(detail, QFileInfo(path).fileName()))
    , _reason(reason)
{
}

QStringList CustDispPicture::names()
{
    QStringList out;
    for (const char* kind : custDispKinds)
        out << QStringLiteral("custdisp.") + QLatin1String(kind);
    return out;
}

QStringList CustDispPicture::patterns()
{
    QStringList out;
    for (const char* kind : custDispKinds)
        out << QStringLiteral("*.") + QLatin1String(kind);
    return out;
}

QString CustDispPicture::targetFor(const QString& source, const QString& dir)
{
    // Only the last extension counts, in any case: "Shop.Front.PNG" goes to "custdisp.png".
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (!std::any_of(std::begin(custDispKinds), std::end(custDispKinds),
            [&](const char* k) { return suffix == QLatin1String(k); }))
        return {};
    return QDir(dir).filePath(QStringLiteral("custdisp.") + suffix);
}

QString CustDispPicture::adoptSync(const QString& source, const QString& dir, FileOps& files)
{
    using Reason = CustDispPictureRefused::Reason;
    const QString target = targetFor(source, dir);
    if (target.isEmpty())
        throw CustDispPictureRefused(
            Reason::notPicture, source, QStringLiteral("not a kind the display takes"));

    // Refused before it is read whole: a huge file never reaches memory.
    const qint64 size = files.size(source);
    if (size < 0)
        throw FileSystemError(QStringLiteral("read"), source, QStringLiteral("no such file"));
    if (size > maxFileBytes)
        throw CustDispPictureRefused(Reason::tooBig, source, QStringLiteral("%1 bytes").arg(size));
    const std::optional<QByteArray> bytes = files.read(source);
    if (!bytes)
        throw FileSystemError(QStringLiteral("read"), source, QStringLiteral("cannot be read"));
    // The size is tested again because the file may have grown between the first look and the
    // read.
    if (bytes->size() > maxFileBytes)
        throw CustDispPictureRefused(Reason::tooBig, source, QStringLiteral("%1 bytes").arg(bytes->size()));
    custDispCheck(source, *bytes);

    // Whole and flushed under a name no copy has, then in place in one step.
    files.replaceThroughTemporary(target, *bytes, dir, QStringLiteral(".custdisp-"));
    const QString targetName = QFileInfo(target).fileName();
    // Runs only after the new copy is in place. Adopting a PNG over an earlier "custdisp.jpg"
    // removes the JPG, so one copy remains, and the target's own name is skipped.
    for (const QString& name : names()) {
        if (name == targetName)
            continue;
        const QString other = QDir(dir).filePath(name);
        if (files.exists(other))
            files.remove(other);
    }
    return target;
}

QImage CustDispPicture::thumbnail(const QString& path, int height, QString* why)
{
    // Gives every failure the same form: the reason is stored if the caller asked for it, and a
    // null image is returned.
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    if (height <= 0)
        return fail(QStringLiteral("no height"));
    FileOps& files = FileOps::real();
    const qint64 size = files.size(path);
    if (size < 0)
        return fail(QStringLiteral("no such file"));
    if (size > maxFileBytes)
        return fail(QStringLiteral("%1 bytes").arg(size));
    const std::optional<QByteArray> bytes = files.read(path);
    if (!bytes)
        return fail(QStringLiteral("cannot be read"));
    ImageService::limitDecoding();
    QByteArray data = *bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const QSize declared = reader.size();
    if (declared.isValid()) {
        if (qint64(declared.width()) * declared.height() * 4
            > qint64(ImageService::decodeLimitMb) * 1024 * 1024)
            return fail(QStringLiteral("too large"));
        // The decoder is only asked to shrink, never to enlarge. At height 300, 1600 x 1200
        // becomes 400 x 300; a 1 x 1000 strip would round to width 0, so the width is held at 1 or
        // more.
        if (declared.height() > height)
            reader.setScaledSize(
                QSize(std::max(1, int(qint64(declared.width()) * height / declared.height())), height));
    }
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    if (!custDispEndsWhole(*bytes, format))
        return fail(QStringLiteral("the file is cut short"));
    // Needed for smaller pictures, and for those turned by their orientation data: the scaled size
    // applies before the turn, so 400 x 300 can come out as 300 x 400 and is then brought to 225 x
    // 300.
    if (image.height() != height)
        image = image.scaledToHeight(height, Qt::SmoothTransformation);
    return image;
}

QFuture<QString> CustDispPicture::adopt(const QString& source, const QString& dir, FileOps& files)
{
    // The job holds copies of both paths but only a pointer to the file operations, so that object
    // must outlive the returned future.
    FileOps* ops = &files;
    return runFileJob([source, dir, ops] { return adoptSync(source, dir, *ops); });
}

} // namespace tavlo
