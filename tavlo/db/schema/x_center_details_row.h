/*
 * Declares the row for one choice of an attribute, from a column list that the table's description
 * expands as well.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblXCenterDetails: the choices of a choice-list attribute.
#define TAVLO_XCENTERDETAILS_COLUMNS(X)                                                                      \
    TAVLO_AUDIT_COLUMNS(X, 4)                                                                                \
    X(id, "Id", Integer, NotNull, DefNone, AutoIncrementKey, 4)                                              \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 4)                                                     \
    X(xId, "XId", Integer, NotNull, DefNone, NoConstraint, 4)                                                \
    X(number, "Number", Integer, NotNull, "0", NoConstraint, 4)                                              \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 4)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 4)
// An insert has to give GUID, XId and ANa, which are NotNull without a default; left out, Number
// becomes 0 and ENa empty text. XId has no REFERENCES clause, so this list does not make the
// database check the row it points to.
#define TAVLO_XCENTERDETAILS_TABLE(T)                                                                        \
    T(XCenterDetails, XCenterChoice, "tblXCenterDetails", "xCenterDetails", 4, nullptr, nullptr,             \
        TAVLO_XCENTERDETAILS_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_XCENTERDETAILS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
