#pragma once

#include "tavlo/db/schema/settlements_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatSettlement with its reader; the columns are declared in settlements_row.h.
TAVLO_SETTLEMENTS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
