#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/x_centers_row.h"

namespace tavlo::db {

// The description of tblXCenter with its reader; the columns are declared in x_centers_row.h.
TAVLO_XCENTERS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
