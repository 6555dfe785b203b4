#pragma once

#include "tavlo/services/cart_snapshot.h"

#include <QString>

namespace tavlo {

class L;

// The three-line cart that the customer display shows when it is tried out (the display
// settings' test and preview, the device check's test): item names and the unit word in the
// language of `catalogue`, every amount through Fmt, the totals in `currency`.
CartSnapshot custDispSampleCart(const L& catalogue, const QString& currency);

} // namespace tavlo
