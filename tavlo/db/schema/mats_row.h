/*
 * Describes tblMats as a macro list and expands it into the row Mat and the partial row
 * MatsCompanion. Its MID is the value that tblMatImage, tblMatMoves and tblMatPrices reference, so
 * renaming that column means changing their constraints too. CATID is a plain nullable integer
 * without a reference, and an item may have none.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMats: the items, goods and services.
#define TAVLO_MATS_COLUMNS(X)                                                                                \
    TAVLO_AUDIT_COLUMNS(X, 1)                                                                                \
    X(mid, "MID", Integer, NotNull, DefNone, AutoIncrementKey, 1)                                            \
    X(guid, "GUID", Text, NotNull, DefNone, "UNIQUE", 1)                                                     \
    X(code, "Code", Text, NotNull, "''", NoConstraint, 1)                                                    \
    X(aNa, "ANa", Text, NotNull, DefNone, NoConstraint, 1)                                                   \
    X(eNa, "ENa", Text, NotNull, "''", NoConstraint, 1)                                                      \
    X(unit, "Unit", Text, NotNull, "''", NoConstraint, 1)                                                    \
    X(uid, "UID", Integer, Null, DefNone, NoConstraint, 3)                                                   \
    X(uid2, "UID2", Integer, Null, DefNone, NoConstraint, 3)                                                 \
    X(cu2, "CU2", Real, NotNull, "0.0", NoConstraint, 3)                                                     \
    X(uid3, "UID3", Integer, Null, DefNone, NoConstraint, 3)                                                 \
    X(cu3, "CU3", Real, NotNull, "0.0", NoConstraint, 3)                                                     \
    X(isMat, "IsMat", Integer, NotNull, "1", NoConstraint, 1)                                                \
    X(taxRate, "TaxRate", Real, NotNull, "0.0", NoConstraint, 1)                                             \
    X(taxRate2, "TaxRate2", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(fBalance, "FBalance", Real, NotNull, "0.0", NoConstraint, 1)                                           \
    X(xCenterList, "XCenterList", Text, NotNull, "'[]'", NoConstraint, 4)                                    \
    X(scaleItem, "ScaleItem", Integer, NotNull, "0", NoConstraint, 6)                                        \
    X(scaleDigits, "ScaleDigits", Integer, NotNull, "3", NoConstraint, 6)                                    \
    X(catId, "CATID", Integer, Null, DefNone, NoConstraint, 7)
// The order here is the member order of Changes, and C++20 designated initializers must follow it:
// .updatedAt, then .guid, then .fBalance. The source's mid is not in the list and is carried into
// the copy, so code that duplicates an item has to deal with the key itself.
#define TAVLO_MATS_COPY(Y) Y(updatedAt) Y(guid) Y(fBalance)
#define TAVLO_MATS_TABLE(T)                                                                                  \
    T(Mats, Mat, "tblMats", "mats", 1, nullptr, nullptr, TAVLO_MATS_COLUMNS, TAVLO_NO_ROWID,                 \
        TAVLO_COPY_WITH(TAVLO_MATS_COPY))

// A default-built Mat differs from what SQL would fill in: isMat is 0 and not 1, scaleDigits is 0
// and not 3, and xCenterList is an empty string and not '[]', which is not valid JSON.
TAVLO_MATS_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
