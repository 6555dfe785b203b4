/*
 * Describes tblMatPrices as a macro list and expands it into the row MatPrice and the partial row
 * MatPricesCompanion. Every price is a required Real with default 0.0, so a missing price reads as
 * zero and not as NULL.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatPrices: one price row per item, keyed by the item's MID.
#define TAVLO_MATPRICES_COLUMNS(X)                                                                           \
    X(mid, "MID", Integer, NotNull, DefNone, "REFERENCES tblMats (MID)", 1)                                  \
    X(price1, "Price1", Real, NotNull, "0.0", NoConstraint, 1)                                               \
    X(price3, "Price3", Real, NotNull, "0.0", NoConstraint, 1)                                               \
    X(price4, "Price4", Real, NotNull, "0.0", NoConstraint, 1)                                               \
    X(priceU1, "PriceU1", Real, NotNull, "0.0", NoConstraint, 3)                                             \
    X(priceU2, "PriceU2", Real, NotNull, "0.0", NoConstraint, 3)
// The key is named here because mid uses its constraint slot for the reference to tblMats; being
// the key, it admits one row per item.
#define TAVLO_MATPRICES_TABLE(T)                                                                             \
    T(MatPrices, MatPrice, "tblMatPrices", "matPrices", 1, "MID", nullptr, TAVLO_MATPRICES_COLUMNS,          \
        TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_MATPRICES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
