/*
 * Expands the tblTavloHeld declaration into the code behind its description.
 */
#include "tavlo/db/schema/held_invoices_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_HELDINVOICES_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
