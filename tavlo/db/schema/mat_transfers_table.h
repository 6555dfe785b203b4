#pragma once

#include "tavlo/db/schema/mat_transfers_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatTransfer with its reader; the columns are declared in mat_transfers_row.h.
TAVLO_MATTRANSFERS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
