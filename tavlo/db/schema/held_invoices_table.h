#pragma once

#include "tavlo/db/schema/held_invoices_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblTavloHeld with its reader; the columns are declared in held_invoices_row.h.
TAVLO_HELDINVOICES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
