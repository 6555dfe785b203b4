#pragma once

#include "tavlo/db/schema/expenses_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblExpenses with its reader; the columns are declared in expenses_row.h.
TAVLO_EXPENSES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
