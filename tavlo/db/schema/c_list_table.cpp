/*
 * Expands the tblCList declaration into the code behind its description.
 */
#include "tavlo/db/schema/c_list_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_CLIST_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
