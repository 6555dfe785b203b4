#pragma once

#include "tavlo/db/schema/mat_balances_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatBalance with its reader; the columns are declared in mat_balances_row.h.
TAVLO_MATBALANCES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
