#pragma once

#include "tavlo/core/short_texts.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tavlo {

class L;

// What the hints and confirmations use of a short-text catalogue entry.
struct ShortHint {
    bool isHint = false; // the entry's kind is "hint" (toggle "How?") rather than a message
    QString longText;
    QList<ShortPoint> points;
};

// The lookup of a text (or of a message key) in the short-text catalogue of the language of `l`.
using ShortLookup
    = std::function<std::optional<ShortHint>(const L* l, const QString& text, const QString& key)>;

// The lookup the hints use: the short-text catalogue (ShortTexts::of) unless a test put in another.
// Without a catalogue `l`, the Arabic one is used, as for every other text of the controls.
std::optional<ShortHint> lookUpShort(const L* l, const QString& text, const QString& key);
// Puts in another lookup (a test); an empty one puts the catalogue back.
void setShortLookup(ShortLookup lookup);

} // namespace tavlo
