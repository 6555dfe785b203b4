/*
 * Expands the tblCustSupp declaration into the code behind its description.
 */
#include "tavlo/db/schema/cust_supp_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_CUSTSUPP_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
