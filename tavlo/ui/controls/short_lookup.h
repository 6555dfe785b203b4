#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

class L;

// One point of a confirmation: an icon of the kit's icon font and a short phrase.
struct ShortPoint {
    QString icon;
    QString text;
};

// What the hints and confirmations use of a short-text catalogue entry.
struct ShortHint {
    bool isHint = false; // the entry's kind is "hint" (toggle "How?") rather than a message
    QString longText;
    QList<ShortPoint> points;
};

// The lookup of a text (or of a message key) in the short-text catalogue of the language of `l`.
using ShortLookup
    = std::function<std::optional<ShortHint>(const L* l, const QString& text, const QString& key)>;

// The lookup the hints use; none finds nothing.
std::optional<ShortHint> lookUpShort(const L* l, const QString& text, const QString& key);
// Puts in the catalogue's lookup (the application shell, or a test); an empty one finds nothing.
void setShortLookup(ShortLookup lookup);

} // namespace tavlo
