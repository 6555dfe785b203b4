/*
 * Generates the definitions for tblMatImage from the column list its row header holds.
 */
#include "tavlo/db/schema/mat_images_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_MATIMAGES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
