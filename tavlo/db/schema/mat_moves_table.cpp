/*
 * Generates the definitions for tblMatMoves from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_moves_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATMOVES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
