/*
 * Expands the tblBayInvoice declaration into the code behind its description.
 */
#include "tavlo/db/schema/bay_invoices_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_BAYINVOICES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
