#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatBalance: the opening quantity of an item in a store, one row per non-zero pair.
#define TAVLO_MATBALANCES_COLUMNS(X)                                                                         \
    X(mid, "MID", Integer, NotNull, DefNone, NoConstraint, 11)                                               \
    X(wid, "WID", Integer, NotNull, DefNone, NoConstraint, 11)                                               \
    X(fBalance, "FBalance", Real, NotNull, "0.0", NoConstraint, 11)
#define TAVLO_MATBALANCES_TABLE(T)                                                                           \
    T(MatBalances, MatBalance, "tblMatBalance", "matBalances", 11, "MID, WID", nullptr,                      \
        TAVLO_MATBALANCES_COLUMNS, TAVLO_ROWID, TAVLO_NO_COPY)

TAVLO_MATBALANCES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
