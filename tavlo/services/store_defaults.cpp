/*
 * Chooses the store for a document from its type number and the store settings. One function
 * answers at once, checking the configured return store against a list the caller supplies; the
 * other hands its candidates to the stock database and returns a future.
 */
#include "tavlo/services/store_defaults.h"

#include "tavlo/db/app_database.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/services/settings.h"

#include <algorithm>

namespace tavlo {

namespace {

// A wid of 0, the settings' default, counts as no store, even if the list holds one.
bool storeListed(const std::vector<db::Store>& stores, qint64 wid)
{
    return wid > 0
        && std::any_of(stores.begin(), stores.end(), [wid](const db::Store& s) { return s.wid == wid; });
}

} // namespace

std::optional<qint64> returnStoreFor(
    const Settings& settings, int docType, const std::vector<db::Store>& stores)
{
    qint64 wid = 0;
    if (docType == 23)
        wid = settings.saleReturnStore();
    else if (docType == 21)
        wid = settings.purchaseReturnStore();
    if (storeListed(stores, wid))
        return wid;
    return std::nullopt;
}

QFuture<qint64> defaultStoreFor(db::AppDatabase& database, const Settings& settings, int docType)
{
    // The settings are read here, on the caller's thread; the worker only sees their values.
    const qint64 saleReturn = settings.saleReturnStore();
    const qint64 purchaseReturn = settings.purchaseReturnStore();
    qint64 bySide = settings.stockStore();
    if (docType == 20 || docType == 21)
        bySide = settings.purchaseStore();
    else if (docType == 22 || docType == 23)
        bySide = settings.saleStore();
    // Type 23, say, passes saleReturnStore with saleStore as bySide; type 22 passes 0 with the
    // same bySide.
    const qint64 returnStore = docType == 23 ? saleReturn : docType == 21 ? purchaseReturn : 0;
    return database.stock().documentStore(returnStore, bySide);
}

} // namespace tavlo
