/*
 * Lists the columns of tblMatSettlement once, as a macro from which the SQL, the reader, the texts
 * and the JSON are generated. The order of the list is the order of cells everywhere.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatSettlement: heads of stock counts (SetKind 0) and damaged-goods write-offs (1).
#define TAVLO_SETTLEMENTS_COLUMNS(X)                                                                         \
    TAVLO_AUDIT_COLUMNS(X, 1)                                                                                \
    X(sid, "SID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(guid, "Guid", Text, NotNull, DefNone, "UNIQUE", 1)                                                     \
    X(sNum, "SNum", Integer, NotNull, DefNone, NoConstraint, 1)                                              \
    X(sDate, "SDate", DateTime, NotNull, DefNone, NoConstraint, 1)                                           \
    X(sDoc, "SDoc", Text, NotNull, "''", NoConstraint, 1)                                                    \
    X(setKind, "SetKind", Integer, NotNull, "0", NoConstraint, 2)                                            \
    X(wid, "Wid", Integer, Null, DefNone, NoConstraint, 11)
// Both nullptr arguments mean no key at table level: SID becomes the primary key through its own
// constraint. The table carries version 1, setKind 2 and wid 11; SQLite adds a NOT NULL column
// only with a non-null default, which setKind has.
#define TAVLO_SETTLEMENTS_TABLE(T)                                                                           \
    T(Settlements, Settlement, "tblMatSettlement", "settlements", 1, nullptr, nullptr,                       \
        TAVLO_SETTLEMENTS_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

// Declares the row half; the bodies come from settlements_table.cpp.
TAVLO_SETTLEMENTS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
