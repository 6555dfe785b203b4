/*
 * Lists the columns of tblStocks once, as a macro that the row and table halves expand with
 * different pieces. An insert must carry guid and aNa, which have neither NULL nor a default,
 * while wid may be left to SQLite.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblStocks: the stores: the main store, the user's stores and the transit store.
#define TAVLO_STOCKS_COLUMNS(X)                                                                              \
    TAVLO_AUDIT_COLUMNS(X, 11)                                                                               \
    X(wid, "WID", Integer, NotNull, DefNone, AutoIncrementKey, 11)                                           \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 11)                                                    \
    X(wNo, "WNo", Text, NotNull, "''", NoConstraint, 11)                                                     \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 11)                                                  \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 11)                                                     \
    X(isMain, "IsMain", Integer, NotNull, "0", NoConstraint, 11)                                             \
    X(isTransit, "IsTransit", Integer, NotNull, "0", NoConstraint, 11)                                       \
    X(ord, "Ord", Integer, NotNull, "0", NoConstraint, 11)
// These are C++ member names, not SQL names. They reach T as its last argument, which the table
// half ignores, so a change here leaves SQL, reader and JSON alone.
#define TAVLO_STOCKS_COPY(Y) Y(updatedAt) Y(guid) Y(wNo) Y(ord)
// The row type is Store, but the description and the partial row take their names from Stocks:
// StocksTable and StocksCompanion.
#define TAVLO_STOCKS_TABLE(T)                                                                                \
    T(Stocks, Store, "tblStocks", "stocks", 11, nullptr, nullptr, TAVLO_STOCKS_COLUMNS, TAVLO_NO_ROWID,      \
        TAVLO_COPY_WITH(TAVLO_STOCKS_COPY))

TAVLO_STOCKS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
