#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/db/sql_value.h"

#include <functional>
#include <vector>

namespace tavlo::tools {

// How the items of a shop file are made. Item i (from 1) has the code "62" and i in ten digits,
// the Arabic name "صنف رقم" and a number that spreads alphabetic order over the codes, and the
// English name "Item" i; each price set above 0 is written in its column.
struct ShopItems {
    int count = 0;
    // The item's opening quantity.
    std::function<double(int i)> balance = [](int) { return 0.0; };
    // The item's group id, or a null value for none.
    std::function<db::SqlValue(int i)> group = [](int) { return db::SqlValue(); };
    double price1 = 0;
    double price3 = 0;
    double price4 = 0;
};

// Writes the items in one transaction.
void fillItems(db::AppDatabase& database, const ShopItems& items);

// A sale of one of each of `mids` at 10, numbered after `number`, posted through the posting path;
// waited for without the event loop, so that its notice has not reached the caches yet.
void postSale(db::AppDatabase& database, const std::vector<qint64>& mids, qint64& number);

} // namespace tavlo::tools
