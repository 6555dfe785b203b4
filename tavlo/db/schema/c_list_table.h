#pragma once

#include "tavlo/db/schema/c_list_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblCList with its reader; the columns are declared in c_list_row.h.
TAVLO_CLIST_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
