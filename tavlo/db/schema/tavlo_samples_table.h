#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/tavlo_samples_row.h"

namespace tavlo::db {

// The description of tblTavloSample with its reader; the columns are declared in tavlo_samples_row.h.
TAVLO_TAVLOSAMPLES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
