/*
 * Expands the tblTavloCountLine declaration into the code behind its description.
 */
#include "tavlo/db/schema/count_draft_lines_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_COUNTDRAFTLINES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
