#pragma once

#include "tavlo/db/schema/stocks_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblStocks with its reader; the columns are declared in stocks_row.h.
TAVLO_STOCKS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
