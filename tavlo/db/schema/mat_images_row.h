/*
 * Describes tblMatImage as a macro list and expands it into the row MatImage and the partial row
 * MatImagesCompanion. The first picture is required, while the other four are optional and carry
 * since 9 against the table's 4.
 */
#pragma once

#include "tavlo/db/schema/row_macros.h"

namespace tavlo::db {

// tblMatImage: up to five pictures of an item, as base64 text.
#define TAVLO_MATIMAGES_COLUMNS(X)                                                                           \
    X(id, "ID", Integer, NotNull, DefNone, AutoIncrementKey, 4)                                              \
    X(mid, "Mid", Integer, NotNull, DefNone, "REFERENCES tblMats (MID)", 4)                                  \
    X(pName, "pName", Text, NotNull, "'Pic1'", NoConstraint, 4)                                              \
    X(image, "Image", Text, NotNull, DefNone, NoConstraint, 4)                                               \
    X(image2, "Image2", Text, Null, DefNone, NoConstraint, 9)                                                \
    X(image3, "Image3", Text, Null, DefNone, NoConstraint, 9)                                                \
    X(image4, "Image4", Text, Null, DefNone, NoConstraint, 9)                                                \
    X(image5, "Image5", Text, Null, DefNone, NoConstraint, 9)
// Both key arguments are null because id is already the key through AutoIncrementKey.
#define TAVLO_MATIMAGES_TABLE(T)                                                                             \
    T(MatImages, MatImage, "tblMatImage", "matImages", 4, nullptr, nullptr, TAVLO_MATIMAGES_COLUMNS,         \
        TAVLO_NO_ROWID, TAVLO_NO_COPY)

// pName starts as an empty string in a default-built MatImage; 'Pic1' is the column's default in
// SQL and does not reach the struct.
TAVLO_MATIMAGES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
