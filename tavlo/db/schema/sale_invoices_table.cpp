/*
 * Defines the bodies and column data of SaleInvoicesTable, SaleInvoice and SaleInvoicesCompanion.
 */
#include "tavlo/db/schema/sale_invoices_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_SALEINVOICES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
