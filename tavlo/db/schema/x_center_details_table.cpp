/*
 * Expands the choice table's definitions from the columns of its row.
 */
#include "tavlo/db/schema/x_center_details_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_XCENTERDETAILS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
