/*
 * Declares the expense kinds: the audit columns, a key, a GUID and two names. ANa must be given on
 * insert, while ENa falls back to empty text and so is not NULL when left out. AUTOINCREMENT keeps
 * SQLite from handing the id of a deleted kind to a new one.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblExpenses: the kinds of expense a payment voucher can pay.
#define TAVLO_EXPENSES_COLUMNS(X)                                                                            \
    TAVLO_AUDIT_COLUMNS(X, 3)                                                                                \
    X(expId, "ExpID", Integer, NotNull, DefNone, AutoIncrementKey, 3)                                        \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 3)                                                     \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 3)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 3)
// updatedAt is supplied by the audit columns, guid by the list above.
#define TAVLO_EXPENSES_COPY(Y) Y(updatedAt) Y(guid)
#define TAVLO_EXPENSES_TABLE(T)                                                                              \
    T(Expenses, Expense, "tblExpenses", "expenses", 3, nullptr, nullptr, TAVLO_EXPENSES_COLUMNS,             \
        TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_EXPENSES_COPY))

TAVLO_EXPENSES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
