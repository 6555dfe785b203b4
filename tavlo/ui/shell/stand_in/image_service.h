#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <map>
#include <optional>

namespace tavlo {

// Stand-in of the picture service: the decoding of stored picture texts, with the names and
// signatures of the real service, which takes its place.
struct ImageService {
    // The bytes of a picture text (base64, after an optional "data:...," prefix); nothing for an
    // empty or invalid text. Never throws; any thread.
    static std::optional<QByteArray> decode(const QString& text);
    // `decode` of every text on one background worker; texts that do not decode are left out.
    // An empty map gives an empty map at once.
    static QFuture<std::map<qint64, QByteArray>> decodeAllInBackground(std::map<qint64, QString> texts);
};

} // namespace tavlo
