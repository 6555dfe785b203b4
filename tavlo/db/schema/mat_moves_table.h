#pragma once

#include "tavlo/db/schema/mat_moves_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblMatMoves with its reader; the columns are declared in mat_moves_row.h.
TAVLO_MATMOVES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
