#pragma once

#include "tavlo/l10n/app_localizations.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavlo {

// How a caller offers the long text: a hint gets "How?", the others "Details"; only confirmations
// have points.
enum class ShortKind { hint, message, confirm };

// Icons of confirmation points, by their code point in the kit's icon font.
enum class ShortIcon : char16_t {
    restore = 0xE8B3,
    deleteItem = 0xE872,
    warning = 0xE002,
    backup = 0xE864,
    lock = 0xE897,
    undo = 0xE166,
    box = 0xE1A1,
    receipt = 0xEF6E,
    sync = 0xE627,
};

// Undo points backwards, so it alone is drawn mirrored in right-to-left text.
inline bool mirrorsInRtl(ShortIcon icon)
{
    return icon == ShortIcon::undo;
}

// One chip under a confirmation: an icon and a short phrase.
struct ShortPoint {
    ShortIcon icon;
    QString phrase;

    bool operator==(const ShortPoint&) const = default;
};

// The answer of a lookup, with the values of the looked-up text already in the long text.
struct ShortEntry {
    ShortKind kind;
    QString longText;
    QList<ShortPoint> points;
};

// Finds the long explanation (and the points) of a short text that a screen shows.
class ShortTexts {
public:
    // The entry of `text` in the language of `l`: the row whose short text equals it, else the first
    // template that matches it. With a `key`, only the row of that key is tried. The text is compared
    // exactly as given.
    static std::optional<ShortEntry> of(const L& l, const QString& text, QStringView key = {});

    // The long text of the entry that `of` finds without a key, else `text` itself.
    static QString longOf(const L& l, const QString& text);
};

} // namespace tavlo
