/*
 * Describes tblMatMoves as a macro list and expands it into the row MatMove and the partial row
 * MatMovesCompanion. Each line points to its item through mid, which references tblMats. Columns
 * whose since is above the table's 1 are either nullable or have a constant default, which is what
 * SQLite asks of a column added to a table that already has rows. A new column should keep to
 * that.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatMoves: every line of a document that concerns an item, with its stock direction in Mode.
#define TAVLO_MATMOVES_COLUMNS(X)                                                                            \
    X(vid, "VID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(lnGuid, "LnGuid", Text, NotNull, DefNone, "UNIQUE", 1)                                                 \
    X(guidMat, "GUID_Mat", Text, NotNull, DefNone, NoConstraint, 1)                                          \
    X(iType, "IType", Integer, NotNull, DefNone, NoConstraint, 1)                                            \
    X(mid, "MID", Integer, NotNull, DefNone, "REFERENCES tblMats (MID)", 1)                                  \
    X(ord, "Ord", Integer, NotNull, "0", NoConstraint, 1)                                                    \
    X(vDate, "Vdate", DateTime, Null, DefNone, NoConstraint, 3)                                              \
    X(quant, "Quant", Real, NotNull, DefNone, NoConstraint, 1)                                               \
    X(price, "Price", Real, NotNull, "0.0", NoConstraint, 1)                                                 \
    X(unit, "Unit", Integer, NotNull, "1", NoConstraint, 3)                                                  \
    X(cu, "CU", Real, NotNull, "1.0", NoConstraint, 3)                                                       \
    X(uid, "UID", Integer, Null, DefNone, NoConstraint, 3)                                                   \
    X(dis, "Dis", Real, NotNull, "0.0", NoConstraint, 1)                                                     \
    X(disPct, "DisPct", Real, Null, DefNone, NoConstraint, 10)                                               \
    X(taxRateLn, "TaxRateLn", Real, NotNull, "0.0", NoConstraint, 1)                                         \
    X(taxTotal, "TaxTotal", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(mode, "Mode", Integer, NotNull, DefNone, NoConstraint, 1)                                              \
    X(price1, "Price1", Real, NotNull, "0.0", NoConstraint, 3)                                               \
    X(xCenter, "XCenter", Text, Null, DefNone, NoConstraint, 4)                                              \
    X(bookQty, "BookQty", Real, Null, DefNone, NoConstraint, 1)                                              \
    X(countQty, "CountQty", Real, Null, DefNone, NoConstraint, 1)                                            \
    X(isDelete, "IsDelete", Integer, NotNull, "0", NoConstraint, 1)                                          \
    X(wid, "WID", Integer, Null, DefNone, NoConstraint, 11)
// No table-level key is given: vid is the key by AutoIncrementKey, and lnGuid has its own UNIQUE
// constraint. Without copyWith, a partial row is changed by assigning to its members.
#define TAVLO_MATMOVES_TABLE(T)                                                                              \
    T(MatMoves, MatMove, "tblMatMoves", "matMoves", 1, nullptr, nullptr, TAVLO_MATMOVES_COLUMNS,             \
        TAVLO_NO_ROWID, TAVLO_NO_COPY)

// A default-built MatMove has unit 0 and cu 0.0, not the SQL defaults 1 and 1.0, so code that
// fills a row by hand must set both. For the nullable members, no value and zero are different: a
// bookQty of nullopt does not compare equal to one of 0.0.
TAVLO_MATMOVES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
