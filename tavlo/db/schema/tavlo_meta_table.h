#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/tavlo_meta_row.h"

namespace tavlo::db {

// The description of tblTavloMeta with its reader; the columns are declared in tavlo_meta_row.h.
TAVLO_TAVLOMETA_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
