#pragma once

#include "tavlo/db/schema/invoice_columns.h"

namespace tavlo::db {

// tblBayInvoice: heads of purchases (20) and purchase returns (21); their lines are stock moves.
#define TAVLO_BAYINVOICES_TABLE(T)                                                                           \
    T(BayInvoices, BayInvoice, "tblBayInvoice", "bayInvoices", 1, nullptr, nullptr,                          \
        TAVLO_INVOICE_TABLE_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_BAYINVOICES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
