/*
 * Defines the bodies and column data of SettlementsTable, Settlement and SettlementsCompanion.
 */
#include "tavlo/db/schema/settlements_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_SETTLEMENTS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
