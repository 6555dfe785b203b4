/*
 * Turns a picture file into a small logo held in memory and, on request, into the bytes a PDF
 * embeds. A load builds a key from the file, answers from a one-entry cache when the key matches,
 * and otherwise reads and decodes on the background pool, then settles the shared result back on
 * the UI thread. The cache and each logo's encoded picture are plain state without a lock, so
 * loading and asking for the PDF picture belong on the UI thread; only reading, decoding and
 * encoding run elsewhere.
 */
#include "tavlo/services/logo.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/run_on.h"
#include "tavlo/core/when_finished.h"

#include "tavlo/services/diag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace tavlo {

namespace {

using LogoResult = ShopLogo::Shared<std::shared_ptr<ShopLogo>>;

// The last load: its key and its (possibly still pending) result.
struct ShopLogoCache {
    QString key;
    std::shared_ptr<LogoResult> result;
};

ShopLogoCache& shopLogoCache()
{
    static ShopLogoCache cache;
    return cache;
}

struct LogoReadAnswer {
    QImage image;
    QString error;
};

// Runs `done` on the UI thread with the worker's answer.
template <typename T, typename F> void logoOnUiThread(QFuture<T> work, F done)
{
    // Without an application object there is no thread to deliver to, so the call blocks for the
    // worker and runs `done` right here.
    QObject* app = QCoreApplication::instance();
    if (!app) {
        done(work.result());
        return;
    }
    thenOn(work, app, [done](QFuture<T> finished) { done(finished.result()); });
}

// The decoder's working memory for one picture, in megabytes: a full-size 50-megapixel frame.
constexpr int logoAllocationLimitMb = 256;

} // namespace

ShopLogo::ShopLogo(QImage image)
    : _image(std::move(image))
{
}

std::optional<QString> ShopLogo::_key(const QString& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path.toStdU16String());
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status))
        return std::nullopt;
    const auto modified = fs::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return std::nullopt;
    // The file clock's epoch is left open by the standard, hence the step through the system
    // clock. A 2048-byte "/a/logo.png" changed 1.5 s into 1970 gives "/a/logo.png|1500000|2048".
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::file_clock::to_sys(modified).time_since_epoch());
    return path + QLatin1Char('|') + QString::number(qint64(sinceEpoch.count())) + QLatin1Char('|')
        + QString::number(quint64(size));
}

QFuture<std::shared_ptr<ShopLogo>> ShopLogo::load(const QString& path)
{
    const std::optional<QString> key = path.isEmpty() ? std::nullopt : _key(path);
    if (!key)
        return QtFuture::makeReadyFuture(std::shared_ptr<ShopLogo>());

    ShopLogoCache& cache = shopLogoCache();
    // A pending result matches too, so a second load during the first decode joins it instead of
    // starting another read.
    if (cache.result && cache.key == *key)
        return cache.result->future();

    auto result = std::make_shared<LogoResult>();
    // The entry is replaced before the worker starts. A result pushed out this way stays alive in
    // its callback, so those already waiting for it are still answered.
    cache.key = *key;
    cache.result = result;
    QFuture<LogoReadAnswer> read = runOn(backgroundPool(), [path] {
        LogoReadAnswer answer;
        answer.image = _read(path, &answer.error);
        return answer;
    });
    logoOnUiThread(read, [result, path](const LogoReadAnswer& answer) {
        if (answer.image.isNull()) {
            // Kept under the key: the same file is not tried again until it changes.
            Diag::log(QStringLiteral("printer"),
                QStringLiteral("logo \"%1\" not usable: %2").arg(path, answer.error));
            result->settle(nullptr);
            return;
        }
        result->settle(std::make_shared<ShopLogo>(answer.image));
    });
    return result->future();
}

QImage ShopLogo::_read(const QString& path, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > maxFileBytes)
        return fail(QStringLiteral("the file is too big for a logo"));
    // Asks for one byte over the limit, because the file may have grown since the size check:
    // getting 67108865 bytes proves it too big without reading the rest.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return fail(QStringLiteral("the file is too big for a logo"));
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return decode(bytes, error);
}

QImage ShopLogo::decode(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(logoAllocationLimitMb);
    if (!reader.canRead())
        return fail(QStringLiteral("not a picture"));

    // Never enlarges, since the scale stops at 1: 3000 x 1200 becomes 600 x 240, while 400 x 100
    // stays. The floor of 1 keeps a thin picture alive: 6000 x 3 would otherwise round to a height
    // of 0.
    auto target = [](QSize source) {
        const double scale = std::min(1.0, double(maxPixels) / std::max(source.width(), source.height()));
        return QSize(std::max(1L, std::lround(source.width() * scale)),
            std::max(1L, std::lround(source.height() * scale)));
    };
    // Widened before multiplying: 60000 x 60000 does not fit an int.
    auto tooLarge = [](QSize source) { return qint64(source.width()) * source.height() > maxSourcePixels; };

    const QSize source = reader.size();
    const bool known = source.width() > 0 && source.height() > 0;
    if (known) {
        if (tooLarge(source))
            return fail(QStringLiteral("the picture is too large (%1 x %2)")
                            .arg(source.width())
                            .arg(source.height()));
        reader.setScaledSize(target(source));
    }
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    // A header without a size skipped the check above, so the decoded picture is measured and
    // scaled here; so is one that came back larger than asked.
    if (!known || std::max(image.width(), image.height()) > maxPixels) {
        if (tooLarge(image.size()))
            return fail(QStringLiteral("the picture is too large"));
        image = image.scaled(target(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QSizeF ShopLogo::fit(double maxSide) const
{
    if (_image.isNull())
        return {};
    const double w = _image.width();
    const double h = _image.height();
    // The tighter side decides: 600 x 240 in a square of 100 gives 100 x 40.
    const double scale = std::min(maxSide / w, maxSide / h);
    return QSizeF(w * scale, h * scale);
}

QFuture<QByteArray> ShopLogo::pdfJpeg()
{
    // The memo is stored before the encoding starts, so calls made meanwhile wait for the same
    // bytes.
    if (!_jpeg) {
        _jpeg = std::make_shared<Shared<QByteArray>>();
        _makeJpeg();
    }
    return _jpeg->future();
}

void ShopLogo::_makeJpeg()
{
    // JPEG has no transparency, so the logo is painted over white first.
    QImage onWhite(_image.size(), QImage::Format_RGBA8888);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, _image);
    }
    const int w = onWhite.width();
    const int h = onWhite.height();
    // A deep copy of the pixels. The worker's QImage only wraps this buffer, which the closure
    // keeps alive until the encoding is done.
    QByteArray rgba(reinterpret_cast<const char*>(onWhite.constBits()), onWhite.sizeInBytes());
    const qsizetype stride = onWhite.bytesPerLine();

    QFuture<QByteArray> encoded = runOn(backgroundPool(), [rgba, w, h, stride] {
        const QImage picture(
            reinterpret_cast<const uchar*>(rgba.constData()), w, h, stride, QImage::Format_RGBA8888);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (!writer.write(picture.convertToFormat(QImage::Format_RGB888)))
            return QByteArray();
        return out;
    });
    // Captures the memo and the picture rather than `this`, so the logo may be destroyed before
    // the encoding ends.
    logoOnUiThread(encoded, [memo = _jpeg, source = _image](const QByteArray& jpeg) {
        if (!jpeg.isEmpty()) {
            memo->settle(jpeg);
            return;
        }
        Diag::log(QStringLiteral("printer"), QStringLiteral("logo JPEG encoding failed; using PNG"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "PNG");
        memo->settle(png);
    });
}

} // namespace tavlo
