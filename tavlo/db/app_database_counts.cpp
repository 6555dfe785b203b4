// The asynchronous forms of the stock operations.
#include "tavlo/core/when_finished.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/item_view.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

namespace tavlo::db {

QFuture<qint64> AppDatabase::nextSettlementNumber()
{
    return call<&stock::nextSettlementNumber>();
}

// The texts and entries are moved into the job, so it works on its own values when the worker
// reaches it after this function has returned.
QFuture<QString> AppDatabase::saveStockCount(
    QDateTime date, QString note, CountEntries entries, std::optional<qint64> wid)
{
    return call<&stock::saveStockCount>(std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<QString> AppDatabase::saveDamaged(
    QDateTime date, QString note, DamagedEntries entries, std::optional<qint64> wid)
{
    return call<&stock::saveDamaged>(std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<void> AppDatabase::deleteSettlement(const QString& guid)
{
    // The reference is needed only during this call, since the job captures a copy of the guid.
    return call<&stock::deleteSettlement>(guid);
}

QFuture<std::vector<SettlementLine>> AppDatabase::settlementLines(const QString& guid)
{
    return call<&stock::settlementLines>(guid);
}

std::unique_ptr<QueryStream<std::vector<Settlement>>> AppDatabase::watchSettlements(int kind,
    QObject* receiver, std::function<void(const std::vector<Settlement>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // The stream runs its query with nothing but a DbContext, so the kind travels in the capture.
    // Notices name tables and not rows, so a settlement of another kind also makes the stream ask
    // again.
    return watch<std::vector<Settlement>>(
        _worker.get(), { QStringLiteral("tblMatSettlement") }, receiver,
        [kind](DbContext& c) { return stock::settlementsOfKind(c, kind); }, std::move(onAnswer),
        std::move(onError));
}

QFuture<std::optional<CountDraft>> AppDatabase::countDraftById(qint64 id)
{
    return call<&stock::countDraftById>(id);
}

QFuture<std::vector<CountDraftLine>> AppDatabase::countDraftLinesOf(qint64 id)
{
    return call<&stock::countDraftLinesOf>(id);
}

QFuture<qint64> AppDatabase::saveCountDraft(
    std::optional<qint64> id, CountDraftEntries entries, QString note, std::optional<qint64> wid)
{
    return call<&stock::saveCountDraft>(id, std::move(entries), std::move(note), wid);
}

QFuture<void> AppDatabase::deleteCountDraft(qint64 id)
{
    return call<&stock::deleteCountDraft>(id);
}

QFuture<QString> AppDatabase::postCount(std::optional<qint64> draftId, QDateTime date, QString note,
    CountEntries entries, std::optional<qint64> wid)
{
    return call<&stock::postCount>(draftId, std::move(date), std::move(note), std::move(entries), wid);
}

QFuture<std::map<qint64, qint64>> AppDatabase::overlappingDrafts(
    std::optional<qint64> leaveOut, std::vector<qint64> mids, std::optional<qint64> wid)
{
    // Without items nothing can overlap, so the empty map is returned at once and no job is
    // queued.
    if (mids.empty())
        return QtFuture::makeReadyFuture(std::map<qint64, qint64>());
    return call<&stock::overlappingDrafts>(leaveOut, std::move(mids), wid);
}

std::unique_ptr<QueryStream<std::vector<CountDraftInfo>>> AppDatabase::watchCountDrafts(QObject* receiver,
    std::function<void(const std::vector<CountDraftInfo>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    // Both tables are named, so that a write to either the drafts or their lines refreshes the
    // list.
    return watch<std::vector<CountDraftInfo>>(_worker.get(),
        { QStringLiteral("tblTavloCount"), QStringLiteral("tblTavloCountLine") }, receiver,
        &stock::countDrafts, std::move(onAnswer), std::move(onError));
}

// ---- Items with their stock in one store

QFuture<ItemViews> AppDatabase::allItemsIn(std::optional<qint64> wid)
{
    // Without a store the items keep the stock that allItems gives them.
    if (!wid)
        return allItems();
    // The store's levels are read first and carried into the second step, which reads the items
    // and joins the two. That step returns a future itself, so the outer result is a future within
    // a future, which unwrap flattens.
    return thenOn(stockLevelsIn(*wid), this, [this](StockMap levels) {
        return thenOn(allItems(), this, [levels = std::move(levels)](ItemViews items) {
            // The stock from allItems is overwritten for each item, also when the store has no
            // level for it. With levels { 7: 2.5 }, item 7 gets 2.5 and item 9 gets 0.
            for (ItemView& item : items)
                item.stock = levels.value(item.mat.mid, 0.0);
            return items;
        });
    }).unwrap();
}

} // namespace tavlo::db
