#pragma once

// What callers of the stock area see: the store, move, settlement, transfer, count and opening
// rows and the stock documents' answers, without the table descriptions or the DbContext functions
// (stock.h).

#include "tavlo/db/schema/count_draft_lines_row.h"
#include "tavlo/db/schema/count_drafts_row.h"
#include "tavlo/db/schema/mat_balances_row.h"
#include "tavlo/db/schema/mat_moves_row.h"
#include "tavlo/db/schema/mat_transfers_row.h"
#include "tavlo/db/schema/settlements_row.h"
#include "tavlo/db/schema/stocks_row.h"
#include "tavlo/db/stock_doc_types.h"
