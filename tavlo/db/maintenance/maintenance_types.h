#pragma once

// What callers of the data check's reads and repairs see of the database: the fixed names a repair
// may put into a statement. Table and column names never come from the data.
#include <QString>

#include <array>

namespace tavlo::db {

// The price columns of tblMatPrices the check tests, in the order it tests them.
enum class MntPriceColumn { price1, price3, price4, priceU1, priceU2 };
inline constexpr std::array<MntPriceColumn, 5> kMntPriceColumns = { MntPriceColumn::price1,
    MntPriceColumn::price3, MntPriceColumn::price4, MntPriceColumn::priceU1, MntPriceColumn::priceU2 };
// "Price1", "Price3", "Price4", "PriceU1", "PriceU2".
QString mntPriceColumnName(MntPriceColumn column);

// The two invoice tables.
enum class MntInvoiceTable { sale, purchase };
// "tblSaleInvoice", "tblBayInvoice".
QString mntInvoiceTableName(MntInvoiceTable table);

} // namespace tavlo::db
