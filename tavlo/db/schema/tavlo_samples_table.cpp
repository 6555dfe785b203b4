/*
 * Expands the definitions for tblTavloSample from its single-column list.
 */
#include "tavlo/db/schema/tavlo_samples_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_TAVLOSAMPLES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
