/*
 * Generates the definitions for tblMatBalance from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_balances_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATBALANCES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
