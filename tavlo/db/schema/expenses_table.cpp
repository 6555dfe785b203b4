/*
 * Expands the tblExpenses declaration into the code behind its description.
 */
#include "tavlo/db/schema/expenses_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_EXPENSES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
