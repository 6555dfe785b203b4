#pragma once

#include "tavlo/db/wipe/wipe_types.h"

#include <QString>

namespace tavlo {

class L;

// The title of a kind of bulk delete in the interface language.
QString wipeTitle(const L& l, db::WipeKind kind);

// What the delete of `kind` removes, by the counters of that kind that are above 0, joined by ", "
// (Arabic "، "); empty when it removes nothing. For suppliers, customers and items the number is
// the live ones less those in use.
QString wipeWhat(const L& l, const db::WipeCounts& counts, db::WipeKind kind);

} // namespace tavlo
