#pragma once

#include "tavlo/db/schema/bay_invoices_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblBayInvoice with its reader; the columns are declared in bay_invoices_row.h.
TAVLO_BAYINVOICES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
