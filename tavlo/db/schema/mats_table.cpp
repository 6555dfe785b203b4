/*
 * Generates the definitions for tblMats from the column list its row header holds.
 */
#include "tavlo/db/schema/mats_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
