#pragma once

#include "tavlo/db/schema/count_drafts_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblTavloCount with its reader; the columns are declared in count_drafts_row.h.
TAVLO_COUNTDRAFTS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
