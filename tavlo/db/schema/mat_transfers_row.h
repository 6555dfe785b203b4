/*
 * Describes tblMatTransfer as a macro list and expands it into the row Transfer and the partial
 * row MatTransfersCompanion. A row holds the two stores, the date and the stage flags, but no
 * items or quantities. The flags are integers, 0 by default.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatTransfer: heads of transfers between stores, in one stage or two.
#define TAVLO_MATTRANSFERS_COLUMNS(X)                                                                        \
    TAVLO_AUDIT_COLUMNS(X, 11)                                                                               \
    X(rid, "RID", Integer, NotNull, DefNone, AutoIncrementKey, 11)                                           \
    X(guid, "Guid", Text, NotNull, DefNone, "UNIQUE", 11)                                                    \
    X(rNo, "RNo", Integer, NotNull, DefNone, NoConstraint, 11)                                               \
    X(rDate, "Rdate", DateTime, NotNull, DefNone, NoConstraint, 11)                                          \
    X(rDoc, "RDoc", Text, NotNull, "''", NoConstraint, 11)                                                   \
    X(wid, "Wid", Integer, NotNull, DefNone, NoConstraint, 11)                                               \
    X(wid2, "Wid2", Integer, NotNull, DefNone, NoConstraint, 11)                                             \
    X(twoStage, "TwoStage", Integer, NotNull, "0", NoConstraint, 11)                                         \
    X(isPending, "IsPending", Integer, NotNull, "0", NoConstraint, 11)
// The row type is Transfer, while the table class and the partial row take their names from
// MatTransfers.
#define TAVLO_MATTRANSFERS_TABLE(T)                                                                          \
    T(MatTransfers, Transfer, "tblMatTransfer", "matTransfers", 11, nullptr, nullptr,                        \
        TAVLO_MATTRANSFERS_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

// A default-built Transfer has invalid date-times in rDate, createdAt and updatedAt. The last two
// default to DefNow in the column list only; rDate has no default there either.
TAVLO_MATTRANSFERS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
