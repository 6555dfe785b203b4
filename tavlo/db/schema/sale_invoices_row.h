#pragma once

#include "tavlo/db/schema/invoice_columns.h"

namespace tavlo::db {

// tblSaleInvoice: heads of sales (22) and sale returns (23); their lines are stock moves.
#define TAVLO_SALEINVOICES_TABLE(T)                                                                          \
    T(SaleInvoices, SaleInvoice, "tblSaleInvoice", "saleInvoices", 1, nullptr, nullptr,                      \
        TAVLO_INVOICE_TABLE_COLUMNS, TAVLO_NO_ROWID, TAVLO_NO_COPY)

TAVLO_SALEINVOICES_TABLE(TAVLO_ROW_DECLARE)

} // namespace tavlo::db
