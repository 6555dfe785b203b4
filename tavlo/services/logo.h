#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

// The shop's logo as the printed documents take it: decoded once, at most 600 pixels on its
// longer side, and its PDF picture (JPEG on white) made once. The last load is kept process-wide
// under the file's path, time and size, so an unchanged file is read once, failures included.
class ShopLogo {
public:
    static constexpr int maxPixels = 600;
    // Guards against hostile files: bigger files and pictures are refused before decoding.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
    static constexpr qint64 maxSourcePixels = 50LL * 1000 * 1000;

    explicit ShopLogo(QImage image);

    // The logo of `path`, or none for an empty path, a missing file, or a file that does not
    // decode as a picture. Loads of one unchanged file share one read and one result.
    static QFuture<std::shared_ptr<ShopLogo>> load(const QString& path);

    // The largest size of the picture's proportions that fits a square of side `maxSide`; small
    // pictures are enlarged.
    QSizeF fit(double maxSide) const;
    // The picture for the PDF: JPEG at quality 92 on white, encoded once on a worker; PNG of the
    // picture itself when the encoding fails.
    QFuture<QByteArray> pdfJpeg();

    const QImage& image() const { return _image; }

    // The picture of `bytes`, as `_read`.
    static QImage decode(const QByteArray& bytes, QString* error = nullptr);

    // One result that many may wait for: settled once, every waiter gets it.
    template <typename T> class Shared {
    public:
        QFuture<T> future()
        {
            QPromise<T> promise;
            promise.start();
            QFuture<T> f = promise.future();
            if (_value) {
                promise.addResult(*_value);
                promise.finish();
            } else {
                _waiters.push_back(std::move(promise));
            }
            return f;
        }
        void settle(T value)
        {
            _value = std::move(value);
            std::vector<QPromise<T>> waiters = std::move(_waiters);
            _waiters.clear();
            for (QPromise<T>& w : waiters) {
                w.addResult(*_value);
                w.finish();
            }
        }

    private:
        std::optional<T> _value;
        std::vector<QPromise<T>> _waiters;
    };

private:
    void _makeJpeg();

    QImage _image;
    std::shared_ptr<Shared<QByteArray>> _jpeg;

private:
    // The cache key: path, "|", last modification in microseconds since 1970, "|", size in
    // bytes; none when the file is missing or its status cannot be read.
    static std::optional<QString> _key(const QString& path);
    // The picture of the file scaled to at most 600 pixels on its longer side (never enlarged);
    // a null image with `error` set on any failure. Safe on any thread.
    static QImage _read(const QString& path, QString* error = nullptr);
    // Forgets the cached logo.
    static void _clearCache();
};

} // namespace tavlo
