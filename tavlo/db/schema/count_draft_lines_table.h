#pragma once

#include "tavlo/db/schema/count_draft_lines_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblTavloCountLine with its reader; the columns are declared in count_draft_lines_row.h.
TAVLO_COUNTDRAFTLINES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
