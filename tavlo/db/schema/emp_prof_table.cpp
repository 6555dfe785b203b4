/*
 * Expands the tblEmpProf declaration into the code behind its description.
 */
#include "tavlo/db/schema/emp_prof_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_EMPPROF_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
