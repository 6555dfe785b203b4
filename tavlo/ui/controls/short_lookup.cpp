/*
 * Sends each short-text lookup through one replaceable function shared by the whole process, with
 * the catalogue as its starting value.
 */
#include "tavlo/ui/controls/short_lookup.h"

#include "tavlo/l10n/app_localizations_ar.h"

namespace tavlo {

namespace {

std::optional<ShortHint> fromCatalogue(const L* l, const QString& text, const QString& key)
{
    static const LAr arabic;
    const std::optional<ShortEntry> entry = ShortTexts::of(l ? *l : arabic, text, key);
    if (!entry)
        return std::nullopt;
    return ShortHint { entry->kind == ShortKind::hint, entry->longText, entry->points };
}

ShortLookup& current()
{
    static ShortLookup lookup = fromCatalogue;
    return lookup;
}

} // namespace

std::optional<ShortHint> lookUpShort(const L* l, const QString& text, const QString& key)
{
    // An empty text gives none even when a key comes with it, and the lookup in place is not
    // called.
    if (text.isEmpty())
        return std::nullopt;
    return current()(l, text, key);
}

void setShortLookup(ShortLookup lookup)
{
    current() = lookup ? std::move(lookup) : ShortLookup(fromCatalogue);
}

} // namespace tavlo
