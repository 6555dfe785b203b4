/*
 * Defines the bodies and column data of StocksTable, Store and StocksCompanion.
 */
#include "tavlo/db/schema/stocks_table.h"

#include "tavlo/db/schema/row_json.h"

namespace tavlo::db {

TAVLO_STOCKS_TABLE(TAVLO_TABLE_DEFINE)

} // namespace tavlo::db
