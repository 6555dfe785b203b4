#pragma once

#include "tavlo/db/schema/mat_images_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatImage with its reader; the columns are declared in mat_images_row.h.
TAVLO_MATIMAGES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
