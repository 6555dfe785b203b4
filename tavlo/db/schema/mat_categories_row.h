/*
 * Describes tblMatCategory once as a macro list and expands it into the full row ItemGroup and the
 * partial row MatCategoriesCompanion. The same list later feeds the table class, so a column is
 * added or changed here alone.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatCategory: the flat list of item groups.
#define TAVLO_MATCATEGORIES_COLUMNS(X)                                                                       \
    TAVLO_AUDIT_COLUMNS(X, 7)                                                                                \
    X(catId, "CATID", Integer, NotNull, DefNone, AutoIncrementKey, 7)                                        \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 7)                                                     \
    X(catNum, "CATNum", Text, NotNull, "''", NoConstraint, 7)                                                \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 7)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 7)                                                      \
    X(ord, "Ord", Integer, NotNull, "0", NoConstraint, 7)                                                    \
    X(catPid, "CATPID", Integer, NotNull, "0", NoConstraint, 7)                                              \
    X(isCat, "IsCat", Integer, NotNull, "1", NoConstraint, 7)
// Members left out, such as catId, aNa and isDelete, have no place in Changes, so copyWith carries
// them over from the source as they are.
#define TAVLO_MATCATEGORIES_COPY(Y) Y(updatedAt) Y(guid) Y(catNum) Y(ord) Y(catPid) Y(isCat)
#define TAVLO_MATCATEGORIES_TABLE(T)                                                                         \
    T(MatCategories, ItemGroup, "tblMatCategory", "matCategories", 7, nullptr, nullptr,                      \
        TAVLO_MATCATEGORIES_COLUMNS, TAVLO_NO_ROWID, TAVLO_COPY_WITH(TAVLO_MATCATEGORIES_COPY))

// A default-built ItemGroup has isCat 0, although the column's SQL default is 1, because the
// struct takes no defaults from the list.
TAVLO_MATCATEGORIES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
