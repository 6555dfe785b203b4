#pragma once

#include "tavlo/db/schema/mats_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMats with its reader; the columns are declared in mats_row.h.
TAVLO_MATS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
