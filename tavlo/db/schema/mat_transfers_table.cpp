/*
 * Generates the definitions for tblMatTransfer from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_transfers_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATTRANSFERS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
