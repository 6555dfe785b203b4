/*
 * Builds the voucher row of tblTakePayment from one column list, which take_payments_table.h and
 * take_payments_table.cpp expand again for the table's description, so a column is added or
 * changed in one place. The table macro hands the names, the columns and the copy list to the
 * macro it is given; here that one declares the row.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTakePayment: receipt (7) and payment (8) vouchers.
#define TAVLO_TAKEPAYMENTS_COLUMNS(X)                                                                        \
    TAVLO_AUDIT_COLUMNS(X, 1)                                                                                \
    X(pid, "PID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(guid, "Guid", Text, NotNull, DefNone, "UNIQUE", 1)                                                     \
    X(pType, "Ptype", Integer, NotNull, DefNone, NoConstraint, 1)                                            \
    X(pNum, "Pnum", Integer, NotNull, DefNone, NoConstraint, 1)                                              \
    X(pDate, "Pdate", DateTime, NotNull, DefNone, NoConstraint, 1)                                           \
    X(csId, "CSid", Integer, Null, DefNone, "REFERENCES tblCustSupp (MID)", 1)                               \
    X(expId, "ExpID", Integer, Null, DefNone, NoConstraint, 3)                                               \
    X(cid, "CID", Integer, NotNull, "0", NoConstraint, 3)                                                    \
    X(rate, "Rate", Real, NotNull, "1.0", NoConstraint, 3)                                                   \
    X(payId, "PayID", Integer, NotNull, "0", NoConstraint, 3)                                                \
    X(total, "Total", Real, NotNull, DefNone, NoConstraint, 1)                                               \
    X(lTotal, "LTotal", Real, NotNull, "0.0", NoConstraint, 3)                                               \
    X(pDoc, "PDoc", Text, NotNull, "''", NoConstraint, 1)                                                    \
    X(invGuid, "InvGuid", Text, Null, DefNone, NoConstraint, 1)                                              \
    X(isPost, "IsPost", Integer, NotNull, "0", NoConstraint, 1)
// updatedAt is not spelled out in the column list; it has to come in with TAVLO_AUDIT_COLUMNS.
#define TAVLO_TAKEPAYMENTS_COPY(Y) Y(updatedAt) Y(lTotal)
// T is a macro, not a type, so the argument order has to suit the row declaration, the table
// declaration and the table definition alike. The column list is passed by name without arguments,
// which keeps it unexpanded until T applies it to an X of its own.
#define TAVLO_TAKEPAYMENTS_TABLE(T)                                                                          \
    T(TakePayments, Voucher, "tblTakePayment", "takePayments", 1, nullptr, nullptr,                          \
        TAVLO_TAKEPAYMENTS_COLUMNS, TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_TAKEPAYMENTS_COPY))

TAVLO_TAKEPAYMENTS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
