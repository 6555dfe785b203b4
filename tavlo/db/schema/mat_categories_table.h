#pragma once

#include "tavlo/db/schema/mat_categories_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatCategory with its reader; the columns are declared in mat_categories_row.h.
TAVLO_MATCATEGORIES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
