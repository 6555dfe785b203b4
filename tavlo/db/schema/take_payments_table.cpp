/*
 * Expands the voucher table's definitions from the list its row uses.
 */
#include "tavlo/db/schema/take_payments_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_TAKEPAYMENTS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
