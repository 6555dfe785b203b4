/*
 * Declares the attribute row of tblXCenter; its column list also feeds the table's description, so
 * an edit to the list reaches both.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblXCenter: the item attributes asked on invoice lines.
#define TAVLO_XCENTERS_COLUMNS(X)                                                                            \
    TAVLO_AUDIT_COLUMNS(X, 4)                                                                                \
    X(id, "Id", Integer, NotNull, DefNone, AutoIncrementKey, 4)                                              \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 4)                                                     \
    X(number, "Number", Integer, NotNull, "0", NoConstraint, 4)                                              \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 4)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 4)                                                      \
    X(type, "Type", Integer, NotNull, "1", NoConstraint, 4)                                                  \
    X(required, "Required", Integer, NotNull, "0", NoConstraint, 4)                                          \
    X(category, "Category", Integer, NotNull, "1", NoConstraint, 4)
// Each name has to be a member that the column list declares, so renaming guid or number there
// means renaming it here too.
#define TAVLO_XCENTERS_COPY(Y) Y(updatedAt) Y(guid) Y(number)
// Defaults fill what an insert leaves out: with only GUID and ANa given besides the audit columns,
// the row is stored with Number 0, ENa empty, Type 1, Required 0 and Category 1.
#define TAVLO_XCENTERS_TABLE(T)                                                                              \
    T(XCenters, XCenter, "tblXCenter", "xCenters", 4, nullptr, nullptr, TAVLO_XCENTERS_COLUMNS,              \
        TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_XCENTERS_COPY))

TAVLO_XCENTERS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
