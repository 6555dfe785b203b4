#pragma once

#include "tavlo/db/schema/table_macros.h"
#include "tavlo/db/schema/take_payments_row.h"

namespace tavlo::db {

// The description of tblTakePayment with its reader; the columns are declared in take_payments_row.h.
TAVLO_TAKEPAYMENTS_TABLE(TAVLO_TABLE_DECLARE)

} // namespace tavlo::db
