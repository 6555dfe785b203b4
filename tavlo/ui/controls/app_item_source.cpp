#include "tavlo/ui/controls/app_item_source.h"

#include "tavlo/db/app_error.h"
#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QPromise>

namespace tavlo {

namespace {

template <typename T> QFuture<T> closedFuture()
{
    return db::failedFuture<T>(std::make_exception_ptr(DatabaseClosedError()));
}

// The entries of the items at `rows` of `list`: no item is copied on the way.
QList<ItemEntry> entriesAt(const db::ItemViews& list, const std::vector<int>& rows)
{
    QList<ItemEntry> entries;
    entries.reserve(qsizetype(rows.size()));
    for (int i : rows)
        entries << AppItemSource::entryOf(list[size_t(i)]);
    return entries;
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

QFuture<QList<ItemEntry>> AppItemSource::items(const QString& search)
{
    if (!_db)
        return closedFuture<QList<ItemEntry>>();
    db::AppDatabase* database = _db.data();
    auto promise = std::make_shared<QPromise<QList<ItemEntry>>>();
    promise->start();
    // The filter reuses the search keys the database keeps, so it runs on the database's thread.
    // The wait is the database's: should it go first, the promise is dropped unfinished and the
    // answer is cancelled.
    whenFinished(database->catalog(), database, [database, search, promise](QFuture<db::ItemList> done) {
        try {
            const db::ItemList list = done.result();
            promise->addResult(
                list ? entriesAt(*list, database->filterItemRows(list, search, 0)) : QList<ItemEntry>());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<QList<qint64>> AppItemSource::storeIds()
{
    if (!_db)
        return closedFuture<QList<qint64>>();
    return _db->stores().then([](const std::vector<db::Store>& stores) {
        QList<qint64> ids;
        for (const db::Store& s : stores)
            ids << s.wid;
        return ids;
    });
}

QFuture<QHash<qint64, double>> AppItemSource::stockLevelsIn(qint64 wid)
{
    if (!_db)
        return closedFuture<QHash<qint64, double>>();
    return _db->stockLevelsIn(wid).then([](const db::AppDatabase::StockMap& levels) {
        QHash<qint64, double> hash;
        hash.reserve(levels.size());
        for (auto it = levels.cbegin(); it != levels.cend(); ++it)
            hash.insert(it.key(), it.value());
        return hash;
    });
}

QFuture<QList<ItemEntry>> AppItemSource::itemsByCode(const QString& code)
{
    if (!_db)
        return closedFuture<QList<ItemEntry>>();
    return _db->itemsByCode(code).then([](const db::ItemViews& views) { return entriesOf(views); });
}

} // namespace tavlo
