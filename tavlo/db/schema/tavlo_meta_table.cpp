/*
 * Expands the definitions for tblTavloMeta from its two-column list.
 */
#include "tavlo/db/schema/tavlo_meta_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_TAVLOMETA_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
