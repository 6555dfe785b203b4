/*
 * Declares the key and value row of tblTavloMeta from a list the table's description shares.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblTavloMeta: named text values of the program, one row per key.
#define TAVLO_TAVLOMETA_COLUMNS(X)                                                                           \
    X(mKey, "Key", Text, NotNull, DefNone, NoConstraint, 5)                                                  \
    X(mValue, "Value", Text, NotNull, DefNone, NoConstraint, 5)
// Key is named here, not marked in the column list; metaSet's ON CONFLICT(Key) works only while
// that column is unique.
#define TAVLO_TAVLOMETA_TABLE(T)                                                                             \
    T(TavloMeta, TavloMetaRow, "tblTavloMeta", "tavloMeta", 5, "Key", nullptr, TAVLO_TAVLOMETA_COLUMNS,      \
        TAVLO_ROWID, TAVLO_NO_COPY)

TAVLO_TAVLOMETA_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
