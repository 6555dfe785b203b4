#pragma once

#include "tavlo/db/schema/emp_prof_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblEmpProf with its reader; the columns are declared in emp_prof_row.h.
TAVLO_EMPPROF_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
