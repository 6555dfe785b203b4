#include "tavlo/ui/controls/short_lookup.h"

namespace tavlo {

namespace {
ShortLookup& current()
{
    static ShortLookup lookup;
    return lookup;
}
} // namespace

std::optional<ShortHint> lookUpShort(const L* l, const QString& text, const QString& key)
{
    if (text.isEmpty() || !current())
        return std::nullopt;
    return current()(l, text, key);
}

void setShortLookup(ShortLookup lookup)
{
    current() = std::move(lookup);
}

} // namespace tavlo
