#pragma once

#include "tavlo/db/stock/stock_types.h"

#include <QFuture>

#include <optional>
#include <vector>

namespace tavlo {

class Settings;
namespace db {
class AppDatabase;
}

// The store a new document starts with: the configured return store of a return, else the
// configured store of its side ("purchaseStore" for 20 and 21, "saleStore" for 22 and 23,
// "stockStore" for any other type) when it names a live store, else the main store.
QFuture<qint64> defaultStoreFor(db::AppDatabase& database, const Settings& settings, int docType);

// The configured return store of a return (23 "saleReturnStore", 21 "purchaseReturnStore"), given
// only when it is above 0 and in `stores`; none for any other type.
std::optional<qint64> returnStoreFor(
    const Settings& settings, int docType, const std::vector<db::Store>& stores);

} // namespace tavlo
