// The asynchronous forms of the stock operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db {

// Hands settlements and count drafts to the database worker: the plain methods move their
// arguments into a call of the stock function of the same name and return its future without
// waiting. The two watch methods give a query, the tables it depends on and the receiver's
// callbacks to a stream that the caller then owns. The item list with one store's stock is joined
// here from two futures, the store's levels and the catalogue's items.
QFuture<qint64> StockDb::nextSettlementNumber()
{
    return _db.call<&stock::nextSettlementNumber>();
}

QFuture<QString> StockDb::saveStockCount(
    QDateTime date, QString note, CountEntries entries, std::optional<qint64> wid)
{
    return _db.call<&stock::saveStockCount>(std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<QString> StockDb::saveDamaged(
    QDateTime date, QString note, DamagedEntries entries, std::optional<qint64> wid)
{
    return _db.call<&stock::saveDamaged>(std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<void> StockDb::deleteSettlement(const QString& guid)
{
    return _db.call<&stock::deleteSettlement>(guid);
}

QFuture<std::vector<SettlementLine>> StockDb::settlementLines(const QString& guid)
{
    return _db.call<&stock::settlementLines>(guid);
}

std::unique_ptr<QueryStream<std::vector<Settlement>>> StockDb::watchSettlements(int kind, QObject* receiver,
    std::function<void(const std::vector<Settlement>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The kind is captured by value, as the query runs on the worker after this call has returned.
    return watch<std::vector<Settlement>>(
        _db._worker.get(), { QStringLiteral("tblMatSettlement") }, receiver,
        [kind](DbContext& c) { return stock::settlementsOfKind(c, kind); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<std::optional<CountDraft>> StockDb::countDraftById(qint64 id)
{
    return _db.call<&stock::countDraftById>(id);
}

QFuture<std::vector<CountDraftLine>> StockDb::countDraftLinesOf(qint64 id)
{
    return _db.call<&stock::countDraftLinesOf>(id);
}

QFuture<qint64> StockDb::saveCountDraft(
    std::optional<qint64> id, CountDraftEntries entries, QString note, std::optional<qint64> wid)
{
    return _db.call<&stock::saveCountDraft>(id, std::move(entries), std::move(note), wid);
}

QFuture<void> StockDb::deleteCountDraft(qint64 id)
{
    return _db.call<&stock::deleteCountDraft>(id);
}

QFuture<QString> StockDb::postCount(std::optional<qint64> draftId, QDateTime date, QString note,
    CountEntries entries, std::optional<qint64> wid)
{
    // Posting and removing the draft travel as one call. With saveStockCount followed by
    // deleteCountDraft, a failure between the two would leave the draft of a count already posted,
    // ready to be posted again.
    return _db.call<&stock::postCount>(draftId, std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<std::map<qint64, qint64>> StockDb::overlappingDrafts(
    std::optional<qint64> leaveOut, std::vector<qint64> mids, std::optional<qint64> wid)
{
    // An empty item list can overlap with nothing, so it gets a finished future holding an empty
    // map and the worker is not asked.
    if (mids.empty())
        return QtFuture::makeReadyFuture(std::map<qint64, qint64>());
    return _db.call<&stock::overlappingDrafts>(leaveOut, std::move(mids), wid);
}

std::unique_ptr<QueryStream<std::vector<CountDraftInfo>>> StockDb::watchCountDrafts(QObject* receiver,
    std::function<void(const std::vector<CountDraftInfo>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The line table is named as well because each answer carries the drafts' line counts, which
    // change when only lines are written.
    return watch<std::vector<CountDraftInfo>>(_db._worker.get(),
        { QStringLiteral("tblTavloCount"), QStringLiteral("tblTavloCountLine") }, receiver,
        &stock::countDrafts, std::move(onAnswer), std::move(onError));
}

// ---- Items with their stock in one store

QFuture<ItemViews> StockDb::allItemsIn(std::optional<qint64> wid)
{
    if (!wid)
        return _db.catalogue().allItems();
    // The inner step returns a future of its own, so unwrap() flattens the nested result. The
    // levels move into the inner lambda because they are needed after the outer one has ended.
    return thenOn(stockLevelsIn(*wid), &_db, [this](StockMap levels) {
        return thenOn(_db.catalogue().allItems(), &_db, [levels = std::move(levels)](ItemViews items) {
            // Every item's stock is overwritten, also where the store has no row for it: with
            // levels {7: 12.0}, item 7 gets 12 and item 9 gets 0.
            for (ItemView& item : items)
                item.stock = levels.value(item.mat.mid, 0.0);
            return items;
        });
    }).unwrap();
}

} // namespace tavlo::db
