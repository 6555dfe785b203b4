/*
 * Declares the head of a stock count, to which the count lines refer by CDID. Both times default
 * to the moment of insert; a default does not act on an update, so UpdatedAt has to be written
 * when the draft changes. Wid came in version 11, two versions after the rest, and is nullable, so
 * drafts from before can take the column without a value.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTavloCount: stock counts in progress.
#define TAVLO_COUNTDRAFTS_COLUMNS(X)                                                                         \
    X(cdid, "CDID", Integer, NotNull, DefNone, AutoIncrementKey, 9)                                          \
    X(num, "Num", Integer, NotNull, DefNone, NoConstraint, 9)                                                \
    X(note, "Note", Text, NotNull, "''", NoConstraint, 9)                                                    \
    X(createdAt, "CreatedAt", DateTime, NotNull, DefNow, NoConstraint, 9)                                    \
    X(updatedAt, "UpdatedAt", DateTime, NotNull, DefNow, NoConstraint, 9)                                    \
    X(wid, "Wid", Integer, Null, DefNone, NoConstraint, 11)
#define TAVLO_COUNTDRAFTS_TABLE(T)                                                                           \
    T(CountDrafts, CountDraft, "tblTavloCount", "countDrafts", 9, nullptr, nullptr,                          \
        TAVLO_COUNTDRAFTS_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_COUNTDRAFTS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
