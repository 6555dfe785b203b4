/*
 * Generates the definitions for tblMatCategory from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_categories_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATCATEGORIES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
