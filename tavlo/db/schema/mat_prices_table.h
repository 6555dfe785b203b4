#pragma once

#include "tavlo/db/schema/mat_prices_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatPrices with its reader; the columns are declared in mat_prices_row.h.
TAVLO_MATPRICES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
