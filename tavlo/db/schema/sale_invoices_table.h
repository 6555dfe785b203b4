#pragma once

#include "tavlo/db/schema/sale_invoices_row.h"
#include "tavlo/db/schema/table_macros.h"

namespace tavlo::db {

// The description of tblSaleInvoice with its reader; the columns are declared in sale_invoices_row.h.
TAVLO_SALEINVOICES_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
