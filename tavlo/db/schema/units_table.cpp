/*
 * Expands the unit table's definitions from the columns of its row.
 */
#include "tavlo/db/schema/units_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_UNITS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
