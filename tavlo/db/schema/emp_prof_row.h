/*
 * Declares pay methods and delivery methods in one table, so they share one run of NatID values
 * and an id alone does not tell which sort a row is. Tp has no default and must be given on
 * insert, as must GUID and ANa. IsActive defaults to 1, so a new row is active unless the insert
 * says otherwise.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblEmpProf: pay methods (cash boxes, cards, wallets and banks) and delivery methods, by `Tp`.
#define TAVLO_EMPPROF_COLUMNS(X)                                                                             \
    TAVLO_AUDIT_COLUMNS(X, 3)                                                                                \
    X(natId, "NatID", Integer, NotNull, DefNone, AutoIncrementKey, 3)                                        \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 3)                                                     \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 3)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 3)                                                      \
    X(tp, "Tp", Integer, NotNull, DefNone, NoConstraint, 3)                                                  \
    X(isActive, "IsActive", Integer, NotNull, "1", NoConstraint, 3)
// isActive is listed beside the time stamp and the GUID; the names must be members of the column
// list.
#define TAVLO_EMPPROF_COPY(Y) Y(updatedAt) Y(guid) Y(isActive)
#define TAVLO_EMPPROF_TABLE(T)                                                                               \
    T(EmpProf, PayMethod, "tblEmpProf", "empProf", 3, nullptr, nullptr, TAVLO_EMPPROF_COLUMNS,               \
        TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_EMPPROF_COPY))

TAVLO_EMPPROF_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
