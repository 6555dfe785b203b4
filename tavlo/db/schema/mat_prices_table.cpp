/*
 * Generates the definitions for tblMatPrices from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_prices_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATPRICES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
