#pragma once

// What callers of the posting area see: the invoice, held-ticket, voucher and move rows, the
// invoice head and profit answers and the posting errors, without the table descriptions or the
// DbContext functions (posting.h).

#include "tavlo/db/invoice_head.h"
#include "tavlo/db/invoice_profit.h"
#include "tavlo/db/posting_errors.h"
#include "tavlo/db/schema/bay_invoices_row.h"
#include "tavlo/db/schema/held_invoices_row.h"
#include "tavlo/db/schema/mat_moves_row.h"
#include "tavlo/db/schema/sale_invoices_row.h"
#include "tavlo/db/schema/take_payments_row.h"
