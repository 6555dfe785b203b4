#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/x_center_details_row.h"

namespace tavlo::db {

// The description of tblXCenterDetails with its reader; the columns are declared in x_center_details_row.h.
TAVLO_XCENTERDETAILS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
