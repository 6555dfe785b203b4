/*
 * Converts picture files into the base64 JPEG texts the program stores, and turns such texts back
 * into bytes. Nearly all work passes through `encode`, which reads, orients, shrinks and rewrites
 * one picture; picking files and shrinking stored texts are loops around it. Data that is no
 * picture gives an empty optional, while a file that cannot be read throws. The background forms
 * move their input into the job, so nothing is shared with the caller while a worker runs.
 */
#include "tavlo/services/image_service.h"

#include "tavlo/core/flow.h"
#include "tavlo/services/background_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/picture_files_dialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace tavlo {

namespace {

// a * b / c rounded to the nearest whole number, halves up (all positive), never below 1 so that a
// long thin strip keeps a row of pixels.
int pictureScaledSide(qint64 a, qint64 b, qint64 c)
{
    // Adding c before dividing by 2c rounds in whole numbers: a 3000 x 2000 picture pinned to 512
    // wide gets 2051000 / 6000 = 341 rows. A 4000 x 3 strip would get 0 and is raised to 1.
    return int(std::max<qint64>(1, (2 * a * b + c) / (2 * c)));
}

// JPEG has no transparency: what was see-through shows white rather than whatever colour the
// transparent pixels happen to hold.
QImage pictureOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Painting ends here so that no painter is still active on the image being handed back.
    painter.end();
    return flat;
}

std::optional<QString> pictureFileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("read"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    // `readAll` returns whatever it got before an error, so a read that broke off has to be told
    // apart here from a complete file.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("read"), path, file.errorString());
    return ImageService::encode(bytes);
}

} // namespace

void ImageService::limitDecoding()
{
    // The limit is one setting for the whole process, and several workers may arrive here
    // together; the flag lets one of them set it while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(decodeLimitMb); });
}

std::optional<QByteArray> ImageService::decode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringView body(text);
    if (body.startsWith(QLatin1String("data:"))) {
        // A "data:" text without a comma keeps its prefix, and the colon then makes strict
        // decoding refuse it.
        const qsizetype comma = body.indexOf(u',');
        if (comma > 0)
            body = body.mid(comma + 1);
    }
    // Characters outside Latin-1 become "?", which strict decoding refuses like any other stray.
    const QByteArray latin = body.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // A bare prefix such as "data:image/png;base64," decodes without error to no bytes, which
    // counts as no picture too.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<QString> ImageService::encode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Must come before the reader is used, or the first picture would be decoded without this
    // limit.
    limitDecoding();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // With this set, `read` returns the picture already turned, so the image's width and height
    // below are those after orientation.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // The side to pin is chosen by the size as stored, before the orientation turned it.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const int storedWidth = quarterTurn ? image.height() : image.width();
    const int storedHeight = quarterTurn ? image.width() : image.height();
    // Stored as 4000 x 3000 with a quarter turn, the image here is 3000 x 4000. The stored width
    // is the larger side, so the width is pinned to 512 and the height becomes 683.
    if (storedWidth > maxSide || storedHeight > maxSide) {
        int width = maxSide;
        int height = maxSide;
        if (storedWidth >= storedHeight)
            height = pictureScaledSide(image.height(), maxSide, image.width());
        else
            width = pictureScaledSide(image.width(), maxSide, image.height());
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (image.isNull())
            return std::nullopt;
    }

    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(pictureOnWhite(image)))
        return std::nullopt;
    // The text carries no "data:" prefix; `decode` accepts it either way.
    return QString::fromLatin1(jpeg.toBase64());
}

QFuture<std::optional<QString>> ImageService::encodeInBackground(QByteArray bytes)
{
    return runInBackground([bytes = std::move(bytes)] { return encode(bytes); });
}

bool ImageService::isBig(const std::optional<QString>& text)
{
    return text && text->size() > bigLimit;
}

QString ImageService::filterName()
{
    return QStringLiteral("Images");
}

QStringList ImageService::filterPatterns()
{
    return { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
        QStringLiteral("*.bmp"), QStringLiteral("*.webp"), QStringLiteral("*.gif"), QStringLiteral("*.tif"),
        QStringLiteral("*.tiff"), QStringLiteral("*.apng") };
}

QFuture<PickResult> ImageService::pickMany(int max, std::shared_ptr<PictureFilesDialog> dialog)
{
    // The answer is ready at once, with no pictures and nothing extra.
    if (max < 1 || !dialog)
        return QtFuture::makeReadyFuture(PickResult());
    // Shared because the steps below run after this function has returned: they fill it one by one
    // and the last one copies it out.
    auto result = std::make_shared<PickResult>();
    QObject* app = QCoreApplication::instance();
    return Flow(app, nullptr)
        .then([chosen = dialog->openPictures(filterName(), filterPatterns())] { return chosen; })
        .then([result, max, app](QStringList files) {
            // With 7 files chosen and a max of 5, extra is 2 and the first 5 are encoded. Files
            // dropped later for being no picture do not count as extra.
            if (files.size() > max) {
                result->extra = int(files.size() - max);
                files = files.mid(0, max);
            }
            // One file after the other, each encoded on a worker.
            Flow each(app, nullptr);
            for (const QString& path : files) {
                // The path is captured by value, as the worker must not depend on the list this
                // loop walks.
                each.then([path] { return runInBackground([path] { return pictureFileText(path); }); })
                    .then([result](const std::optional<QString>& text) {
                        if (text)
                            result->pictures.append(*text);
                    });
            }
            return each.start();
        })
        // A dialog that went away without an answer counts as cancelled.
        .startAnswering([result] { return *result; }, PickResult());
}

std::vector<std::optional<QString>> ImageService::shrinkAll(std::vector<std::optional<QString>> texts)
{
    for (std::optional<QString>& text : texts) {
        // `isBig` is false for a missing text, so the text can be dereferenced below.
        if (!isBig(text))
            continue;
        if (std::optional<QByteArray> bytes = decode(*text)) {
            // If either step fails the old text stays, so a big text is never lost by shrinking.
            if (std::optional<QString> again = encode(*bytes))
                text = std::move(again);
        }
    }
    return texts;
}

QFuture<std::vector<std::optional<QString>>> ImageService::shrinkAllInBackground(
    std::vector<std::optional<QString>> texts)
{
    if (std::none_of(texts.begin(), texts.end(), [](const std::optional<QString>& t) { return isBig(t); }))
        return QtFuture::makeReadyFuture(std::move(texts));
    // The captured list is const inside the job, so `shrinkAll` works on a copy of it.
    return runInBackground([texts = std::move(texts)] { return shrinkAll(texts); });
}

QFuture<std::map<qint64, QByteArray>> ImageService::decodeAllInBackground(std::map<qint64, QString> texts)
{
    if (texts.empty())
        return QtFuture::makeReadyFuture(std::map<qint64, QByteArray>());
    return runInBackground([texts = std::move(texts)] {
        std::map<qint64, QByteArray> bytes;
        for (const auto& [id, text] : texts) {
            // An id whose text does not decode has no entry in the result, so a lookup by id has
            // to expect none.
            if (auto b = decode(text))
                bytes.emplace(id, std::move(*b));
        }
        return bytes;
    });
}

bool pictureEndsWhole(const QByteArray& tail, const QByteArray& format)
{
    // The mark may stand anywhere in the tail, so bytes appended after the end of the picture do
    // no harm. The length is given because the two bytes are data, not text.
    if (format == "jpeg" || format == "jpg")
        return tail.contains(QByteArray("\xFF\xD9", 2));
    if (format == "png")
        return tail.contains(QByteArray("IEND"));
    return true;
}

} // namespace tavlo
