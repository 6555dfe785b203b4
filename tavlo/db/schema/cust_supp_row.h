/*
 * Declares customers and suppliers as one table with one key sequence, told apart by MType, which
 * has no default and must be given on insert. MaxBalance (version 2) and CID (version 8) are later
 * than the rest. Both are NOT NULL with a constant default, since SQLite refuses to add a NOT NULL
 * column without one; a further column here needs the same, or must be nullable.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblCustSupp: customers (MType 1) and suppliers (MType 2).
#define TAVLO_CUSTSUPP_COLUMNS(X)                                                                            \
    TAVLO_AUDIT_COLUMNS(X, 1)                                                                                \
    X(mid, "MID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 1)                                                     \
    X(mType, "MType", Integer, NotNull, DefNone, NoConstraint, 1)                                            \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 1)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 1)                                                      \
    X(tel, "Tel", Text, NotNull, "''", NoConstraint, 1)                                                      \
    X(taxNum, "TaxNum", Text, NotNull, "''", NoConstraint, 1)                                                \
    X(address, "Address", Text, NotNull, "''", NoConstraint, 1)                                              \
    X(fBalance, "FBalance", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(maxBalance, "MaxBalance", Real, NotNull, "0.0", NoConstraint, 2)                                       \
    X(cid, "CID", Integer, NotNull, "0", NoConstraint, 8)
// These must match the member names in the first argument of X, so fBalance and not "FBalance"; a
// renamed member has to be renamed here too.
#define TAVLO_CUSTSUPP_COPY(Y) Y(updatedAt) Y(guid) Y(fBalance)
#define TAVLO_CUSTSUPP_TABLE(T)                                                                              \
    T(CustSupp, Party, "tblCustSupp", "custSupp", 1, nullptr, nullptr, TAVLO_CUSTSUPP_COLUMNS,               \
        TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_CUSTSUPP_COPY))

TAVLO_CUSTSUPP_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
