/*
 * Answers the item pickers' queries from the shop database. Each query first checks the guarded
 * database pointer and returns a failed future when the database is gone. Otherwise it runs a Flow
 * bound to the database: one step asks the catalogue or the stock part, the next turns the rows
 * into the plain types of the pickers. The item search is the exception, as it hands back
 * positions and makes entries on demand.
 */
#include "tavlo/ui/controls/app_item_source.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QPromise>

namespace tavlo {

namespace {

// Gives a closed database the same shape as any other failure: the caller gets a future that
// already holds DatabaseClosedError, not an exception thrown from the call.
template <typename T> QFuture<T> closedFuture()
{
    return db::failedFuture<T>(std::make_exception_ptr(DatabaseClosedError()));
}

QList<ItemEntry> entriesOf(const db::ItemViews& views)
{
    QList<ItemEntry> entries;
    entries.reserve(qsizetype(views.size()));
    for (const db::ItemView& v : views)
        entries << AppItemSource::entryOf(v);
    return entries;
}

} // namespace

AppItemSource::AppItemSource(db::AppDatabase* database)
    : _db(database)
{
}

// Shared by the search and the lookup by code, so an item looks the same whichever way it was
// found; the sale price is the view's price4.
ItemEntry AppItemSource::entryOf(const db::ItemView& view)
{
    ItemEntry e;
    e.mid = view.mat.mid;
    e.code = view.mat.code;
    e.aNa = view.mat.aNa;
    e.eNa = view.mat.eNa;
    e.isMat = int(view.mat.isMat);
    e.scaleItem = int(view.mat.scaleItem);
    e.scaleDigits = view.digits();
    e.salePrice = view.price.price4;
    e.stock = view.stock;
    return e;
}

QFuture<ItemMatches> AppItemSource::items(const QString& search)
{
    if (!_db)
        return closedFuture<ItemMatches>();
    db::AppDatabase* database = _db.data();
    // The filter reuses the search keys the database keeps, so it runs on the database's thread.
    // The answer holds the list and the positions; an entry is made when the sheet paints its row.
    // The wait is the database's: should it go first, the answer is cancelled.
    return Flow(database, nullptr)
        .then([database] { return database->catalogue().catalog(); })
        .then([database, search](const db::ItemList& list) {
            // Without a list there is nothing to index, so the answer is a default ItemMatches.
            if (!list)
                return ItemMatches();
            // Holds positions in the list, not items. If the filter gives 4 and 9, row 1 of the
            // answer is item 9 of the list.
            auto rows = std::make_shared<const std::vector<int>>(
                database->catalogue().filterItemRows(list, search, 0));
            // The positions fit only the list they were filtered from, so the function captures
            // both; `i` must lie from 0 to the row count less 1.
            return ItemMatches { int(rows->size()),
                [list, rows](int i) { return AppItemSource::entryOf((*list)[size_t((*rows)[size_t(i)])]); } };
        })
        .startAnswering();
}

QFuture<QList<qint64>> AppItemSource::storeIds()
{
    if (!_db)
        return closedFuture<QList<qint64>>();
    db::AppDatabase* database = _db.data();
    return Flow(database, nullptr)
        .then([database] { return database->stock().stores(); })
        .then([](const std::vector<db::Store>& stores) {
            // Keeps the order in which the stock part returns the stores.
            QList<qint64> ids;
            for (const db::Store& s : stores)
                ids << s.wid;
            return ids;
        })
        .startAnswering();
}

QFuture<QHash<qint64, double>> AppItemSource::stockLevelsIn(qint64 wid)
{
    if (!_db)
        return closedFuture<QHash<qint64, double>>();
    db::AppDatabase* database = _db.data();
    return Flow(database, nullptr)
        .then([database, wid] { return database->stock().stockLevelsIn(wid); })
        .then([](const db::StockDb::StockMap& levels) {
            QHash<qint64, double> hash;
            // Room for all levels is made once, so the hash does not grow step by step while it is
            // filled.
            hash.reserve(levels.size());
            for (auto it = levels.cbegin(); it != levels.cend(); ++it)
                hash.insert(it.key(), it.value());
            return hash;
        })
        .startAnswering();
}

QFuture<QList<ItemEntry>> AppItemSource::itemsByCode(const QString& code)
{
    if (!_db)
        return closedFuture<QList<ItemEntry>>();
    db::AppDatabase* database = _db.data();
    return Flow(database, nullptr)
        .then([database, code] { return database->catalogue().itemsByCode(code); })
        .then([](const db::ItemViews& views) { return entriesOf(views); })
        .startAnswering();
}

} // namespace tavlo
