/*
 * Turns stored picture texts into bytes, singly or as a map on a worker thread, where each text
 * goes through the single decoder and an id missing from the result means that its text gave none.
 */
#include "tavlo/ui/shell/stand_in/image_service.h"

#include <QtConcurrent/QtConcurrentRun>

namespace tavlo {

std::optional<QByteArray> ImageService::decode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringView body(text);
    if (body.startsWith(QLatin1String("data:"))) {
        // A "data:" text without a comma keeps its prefix, and the strict decoding then refuses it
        // for the colon.
        const qsizetype comma = body.indexOf(u',');
        if (comma > 0)
            body = body.mid(comma + 1);
    }
    const QByteArray latin = body.toLatin1();
    // Strict: a text that is not base64 through and through is no picture.
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return std::move(decoded.decoded);
}

QFuture<std::map<qint64, QByteArray>> ImageService::decodeAllInBackground(std::map<qint64, QString> texts)
{
    if (texts.empty())
        return QtFuture::makeReadyFuture(std::map<qint64, QByteArray>());
    // The map is moved into the task, so the worker shares no map with the caller.
    return QtConcurrent::run([texts = std::move(texts)] {
        std::map<qint64, QByteArray> bytes;
        for (const auto& [id, text] : texts) {
            if (auto b = decode(text))
                bytes.emplace(id, std::move(*b));
        }
        return bytes;
    });
}

} // namespace tavlo
