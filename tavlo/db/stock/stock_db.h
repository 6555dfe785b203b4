#pragma once

// Stores and stock: stock on hand, store openings, transfers between stores, stock counts,
// damaged goods and count drafts.
// Reached as db.stock() on the one AppDatabase (tavlo/db/app_database.h); every operation returns
// a future and runs on the database worker, as the facade's other areas do.
#include "tavlo/db/db_area.h"
#include "tavlo/db/db_fwd.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db {

class StockDb : DbArea {
public:
    // Quantities keyed by item or store id, in the order the caller gives them.
    using QuantityList = std::vector<std::pair<qint64, double>>;
    using StockMap = QMap<qint64, double>;
    using StockLevels = std::shared_ptr<const StockMap>;

    // Stores.
    QFuture<qint64> mainStoreId();
    // The live ordinary stores, the main store first.
    QFuture<std::vector<Store>> stores();
    std::unique_ptr<QueryStream<std::vector<Store>>> watchStores(QObject* receiver,
        std::function<void(const std::vector<Store>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // `stores`, plus the store `wid` (for example a deleted one) when it is not among them.
    QFuture<std::vector<Store>> storesWith(std::optional<qint64> wid);
    // Any row, deleted and transit stores included.
    QFuture<std::optional<Store>> storeById(qint64 wid);
    // The store a new document goes to: `returnStore` when it is a live ordinary store, else
    // `bySide` when it is, else the main store.
    QFuture<qint64> documentStore(qint64 returnStore, qint64 bySide);
    QFuture<std::map<qint64, Store>> storeMap();
    QFuture<qint64> saveStore(StocksCompanion row);
    // False when refused: the main store, or a store still in use (see storeUses).
    QFuture<bool> deleteStore(qint64 wid);
    // What still uses the store, of "moves", "opening", "drafts", "pending", in this order.
    QFuture<QStringList> storeUses(qint64 wid);

    // Stock on hand, in base units. stockOf and stockLevels give the moves alone over all stores
    // (callers add tblMats.FBalance); the per-store queries include the store's opening.
    QFuture<double> stockOf(qint64 mid);
    QFuture<double> stockOfIn(qint64 mid, qint64 wid);
    // Cached until the next write to tblMatMoves; callers share the one read-only map.
    QFuture<StockLevels> stockLevels();
    QFuture<StockMap> stockLevelsIn(qint64 wid);
    QFuture<StockMap> itemStockByStore(qint64 mid);

    // Opening quantities per store (tblMatBalance); tblMats.FBalance holds each item's sum.
    QFuture<StockMap> openingsIn(qint64 wid);
    QFuture<StockMap> openingsOf(qint64 mid);
    // All stores of one item (store id -> quantity), in one transaction; 0 removes the row.
    QFuture<void> saveOpenings(qint64 mid, QuantityList byStore);
    // All items of one store (item id -> quantity), in one transaction; 0 removes the row.
    QFuture<void> setOpenings(qint64 wid, QuantityList byItem);
    // Moves any difference between tblMats.FBalance and the item's store rows into the main store,
    // for one item or all.
    QFuture<void> reconcileOpenings(std::optional<qint64> mid = std::nullopt);

    // Transfers between stores, stock counts, damaged goods and count drafts.
    // Transfers. A one-stage transfer puts the goods into the target at once; a two-stage one puts
    // them into the transit store, from where they are received into the target or returned.
    // Fails with TransferArgumentError when from == to, TransferStateError when the stored transfer
    // has received or returned anything, TransferDeletedError when it was deleted. Returns the Guid.
    QFuture<QString> saveTransfer(TransferInput input);
    // The transit store ("Goods on the way"), made when missing.
    QFuture<qint64> transitStoreId();
    // Deleted transfers included.
    QFuture<std::optional<Transfer>> transferByGuid(const QString& guid);
    // The lines by line number, with what was sent, received and returned.
    QFuture<std::vector<TransferLineState>> transferLines(const QString& guid);
    // Receives line number -> quantity (base units) into the target, each cut to the line's open rest.
    QFuture<void> receiveTransfer(const QString& guid, std::map<qint64, double> quantities, QDateTime date);
    // Puts everything still on the way back into the source store.
    QFuture<void> returnTransferRest(const QString& guid, QDateTime date);
    // Marks the transfer and all its moves, receipts and returns included, deleted.
    QFuture<void> deleteTransfer(const QString& guid);
    // Live transfers, newest first.
    std::unique_ptr<QueryStream<std::vector<TransferSummary>>> watchTransfers(QObject* receiver,
        std::function<void(const std::vector<TransferSummary>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});

    // Stock counts (SetKind 0) and damaged goods (SetKind 1): settlements in one number sequence.
    // Without a store they go to the main store. Each posting re-costs the items of its entries.
    QFuture<qint64> nextSettlementNumber();
    QFuture<QString> saveStockCount(
        QDateTime date, QString note, CountEntries entries, std::optional<qint64> wid = std::nullopt);
    QFuture<QString> saveDamaged(
        QDateTime date, QString note, DamagedEntries entries, std::optional<qint64> wid = std::nullopt);
    QFuture<void> deleteSettlement(const QString& guid);
    // The live lines with their items, by Ord.
    QFuture<std::vector<SettlementLine>> settlementLines(const QString& guid);
    // Live settlements of SetKind `kind`, newest first.
    std::unique_ptr<QueryStream<std::vector<Settlement>>> watchSettlements(int kind, QObject* receiver,
        std::function<void(const std::vector<Settlement>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});

    // Count drafts. Saving with the id of a stored draft replaces its lines; any other id makes a
    // new draft. Returns the draft id.
    QFuture<qint64> saveCountDraft(
        std::optional<qint64> id, CountDraftEntries entries, QString note, std::optional<qint64> wid);
    QFuture<std::optional<CountDraft>> countDraftById(qint64 id);
    QFuture<std::vector<CountDraftLine>> countDraftLinesOf(qint64 id);
    QFuture<void> deleteCountDraft(qint64 id);
    // Posts the count and, when a draft id is given, removes that draft, in one transaction.
    QFuture<QString> postCount(std::optional<qint64> draftId, QDateTime date, QString note,
        CountEntries entries, std::optional<qint64> wid);
    // Draft Num -> how many lines of other drafts of the same store name one of the items.
    QFuture<std::map<qint64, qint64>> overlappingDrafts(
        std::optional<qint64> leaveOut, std::vector<qint64> mids, std::optional<qint64> wid);
    // Every draft with its line count, last changed first.
    std::unique_ptr<QueryStream<std::vector<CountDraftInfo>>> watchCountDrafts(QObject* receiver,
        std::function<void(const std::vector<CountDraftInfo>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The item list (allItems) with each item's stock in the store (0 where it has none); without
    // a store, allItems as it is.
    QFuture<ItemViews> allItemsIn(std::optional<qint64> wid);

private:
    friend class AppDatabase;
    using DbArea::DbArea;
};

} // namespace tavlo::db
