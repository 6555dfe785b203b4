#pragma once

#include "tavlo/db/schema/cust_supp_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblCustSupp with its reader; the columns are declared in cust_supp_row.h.
TAVLO_CUSTSUPP_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
