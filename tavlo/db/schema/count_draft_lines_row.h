/*
 * Declares the lines of a stock count, each tied to its draft by CDID and holding a book and a
 * counted quantity. Both quantities lack a default, so an insert must give them, while CountedAt
 * falls back to the insert time. MID is the item here, not the party key of the same name in
 * tblCustSupp.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTavloCountLine: the counted items of a draft, at most one line per item.
#define TAVLO_COUNTDRAFTLINES_COLUMNS(X)                                                                     \
    X(id, "ID", Integer, NotNull, DefNone, AutoIncrementKey, 9)                                              \
    X(cdid, "CDID", Integer, NotNull, DefNone, "REFERENCES tblTavloCount (CDID)", 9)                         \
    X(mid, "MID", Integer, NotNull, DefNone, NoConstraint, 9)                                                \
    X(bookQty, "BookQty", Real, NotNull, DefNone, NoConstraint, 9)                                           \
    X(countQty, "CountQty", Real, NotNull, DefNone, NoConstraint, 9)                                         \
    X(countedAt, "CountedAt", DateTime, NotNull, DefNow, NoConstraint, 9)
// The pair is what may not repeat: item 7 can stand once in draft 4 and once more in draft 5.
#define TAVLO_COUNTDRAFTLINES_TABLE(T)                                                                       \
    T(CountDraftLines, CountDraftLine, "tblTavloCountLine", "countDraftLines", 9, nullptr, "CDID, MID",      \
        TAVLO_COUNTDRAFTLINES_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_COUNTDRAFTLINES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
