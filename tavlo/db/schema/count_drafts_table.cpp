/*
 * Expands the tblTavloCount declaration into the code behind its description.
 */
#include "tavlo/db/schema/count_drafts_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_COUNTDRAFTS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
