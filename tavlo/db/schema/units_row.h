/*
 * Declares the unit row of tblUnits; the same column list later yields the table's description, so
 * the two agree on names, types and defaults.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblUnits: the units of measure items are counted and sold in.
#define TAVLO_UNITS_COLUMNS(X)                                                                               \
    TAVLO_AUDIT_COLUMNS(X, 3)                                                                                \
    X(uid, "UID", Integer, NotNull, DefNone, AutoIncrementKey, 3)                                            \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 3)                                                     \
    X(uNo, "UNo", Text, NotNull, "''", NoConstraint, 3)                                                      \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 3)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 3)
#define TAVLO_UNITS_COPY(Y) Y(updatedAt) Y(guid)
// The key argument is nullptr because UID carries AutoIncrementKey in the column list. GUID and
// ANa are NotNull without a default, so an insert has to give both, while UNo and ENa fall back to
// empty text.
#define TAVLO_UNITS_TABLE(T)                                                                                 \
    T(Units, Unit, "tblUnits", "units", 3, nullptr, nullptr, TAVLO_UNITS_COLUMNS, TAVLO_NO_ROWID,            \
        TAVLO_COPY_WITH(TAVLO_UNITS_COPY))

TAVLO_UNITS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
