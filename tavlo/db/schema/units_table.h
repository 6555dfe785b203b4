#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/units_row.h"

namespace tavlo::db {

// The description of tblUnits with its reader; the columns are declared in units_row.h.
TAVLO_UNITS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
