#pragma once

// The stock area: stores, stock on hand, openings, transfers, stock counts, damaged goods and
// count drafts, as functions of the worker's connection. Each write joins the caller's
// transaction, or runs in one of its own.
#include "tavlo/db/db_context.h"
#include "tavlo/db/schema/count_draft_lines_table.h"
#include "tavlo/db/schema/settlements_table.h"
#include "tavlo/db/schema/stocks_table.h"
#include "tavlo/db/schema/table_description.h"
#include "tavlo/db/stock_doc_types.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db::stock {

// Quantities keyed by item or store id, in the order the caller gives them.
using QuantityList = std::vector<std::pair<qint64, double>>;
using StockMap = QMap<qint64, double>;

// One opening write: item, store, quantity.
struct OpeningEntry {
    qint64 mid;
    qint64 wid;
    double quantity;
};

// One settlement line: item, type, quantity, book and counted quantities.
struct SettlementLineInput {
    qint64 mid;
    int type;
    double quantity;
    std::optional<double> book;
    std::optional<double> counted;
};

// Stores and stock on hand per store.
qint64 ensureMainStore(DbContext& c);
// Stores.
qint64 mainStoreId(DbContext& c);
// The live ordinary stores, the main store first.
std::vector<Store> stores(DbContext& c);
// The store a new document goes to: `returnStore` when it is one of `stores`, else `bySide` when
// it is, else the main store.
qint64 documentStore(DbContext& c, qint64 returnStore, qint64 bySide);
// Any row, deleted and transit stores included.
std::optional<Store> storeById(DbContext& c, qint64 wid);
// `stores`, plus the store `wid` (for example a deleted one) when it is not among them.
std::vector<Store> storesWith(DbContext& c, std::optional<qint64> wid);
std::map<qint64, Store> storeMap(DbContext& c);
qint64 saveStore(DbContext& c, StocksCompanion row);
// What still uses the store, of "moves", "opening", "drafts", "pending", in this order.
QStringList storeUses(DbContext& c, qint64 wid);
// False when refused: the main store, or a store still in use (see storeUses).
bool deleteStore(DbContext& c, qint64 wid);
// Stock on hand, in base units. stockOf and stockLevels give the moves alone over all stores
// (callers add tblMats.FBalance); the per-store queries include the store's opening.
double stockOf(DbContext& c, qint64 mid);
double stockOfIn(DbContext& c, qint64 mid, qint64 wid);
// stockOfIn of each of `mids`, in their order.
std::vector<double> stockOfEachIn(DbContext& c, const std::vector<qint64>& mids, qint64 wid);
// The moves of every item over all stores (callers add tblMats.FBalance).
StockMap stockLevels(DbContext& c);
StockMap stockLevelsIn(DbContext& c, qint64 wid);
// The items `mids` summed again as stockLevels sums them, from the sums kept on the connection
// (move_sums.h), else each through its own rows of the moves index: an item without a live move
// is none. Applied to what stockLevels answered (applyStockSums),
// what it would answer now when only those items moved since.
using StockSums = std::vector<std::pair<qint64, std::optional<double>>>;
// A commit that moved more items than this carries no sums in its notice (DbContext::followKeys).
constexpr qsizetype kMostSumsInANotice = 2000;
StockSums stockSumsOf(DbContext& c, const QSet<qint64>& mids);
void applyStockSums(StockMap& levels, const StockSums& sums);
StockMap itemStockByStore(DbContext& c, qint64 mid);

// Opening quantities per store and their reconciliation with tblMats.FBalance.
// Opening quantities per store (tblMatBalance); tblMats.FBalance holds each item's sum.
StockMap openingsIn(DbContext& c, qint64 wid);
StockMap openingsOf(DbContext& c, qint64 mid);
// All stores of one item (store id -> quantity), in one transaction; 0 removes the row.
void saveOpenings(DbContext& c, qint64 mid, QuantityList byStore);
// All items of one store (item id -> quantity), in one transaction; 0 removes the row.
void setOpenings(DbContext& c, qint64 wid, QuantityList byItem);
// Writes the store rows, brings FBalance in line and re-costs the items.
void writeOpenings(DbContext& c, const std::vector<OpeningEntry>& entries);
// Moves any difference between tblMats.FBalance and the item's store rows into the main store,
// for one item or all. The DbContext form joins the caller's transaction. True when it wrote store
// rows, and so re-costed the items it moved.
bool reconcileOpenings(DbContext& c, std::optional<qint64> mid = std::nullopt);
// Whether the item has a live purchase line.
bool hasPurchases(DbContext& c, qint64 mid);

// Transfers between stores, in one stage or two through the transit store.
// "alias.Col AS \"alias.Col\", ..." over the table's columns, for reading joined rows by prefix.
QString prefixedColumns(const TableDescription& table, const QString& alias);
qint64 nextTransferNumber(DbContext& c);
// The transit store ("Goods on the way"), made when missing.
qint64 transitStoreId(DbContext& c);
// Deleted transfers included.
std::optional<Transfer> transferByGuid(DbContext& c, const QString& guid);
// A two-stage transfer with a receipt or a return.
bool transferHasReceipts(DbContext& c, const Transfer& transfer);
// The lines by line number, with what was sent, received and returned.
std::vector<TransferLineState> transferLines(DbContext& c, const QString& guid);
// Inserts one transfer move (type 32 in or 33 out).
void transferLeg(DbContext& c, const QString& guid, int type, const TransferLineInput& line, qint64 ord,
    const QDateTime& date, double cost, double quantity, qint64 wid);
void updatePending(DbContext& c, const Transfer& transfer);
// Transfers between stores, stock counts, damaged goods and count drafts.
// Transfers. A one-stage transfer puts the goods into the target at once; a two-stage one puts
// them into the transit store, from where they are received into the target or returned.
// Fails with TransferArgumentError when from == to, TransferStateError when the stored transfer
// has received or returned anything, TransferDeletedError when it was deleted. Returns the Guid.
QString saveTransfer(DbContext& c, const TransferInput& input);
// Receives line number -> quantity (base units) into the target, each cut to the line's open rest.
void receiveTransfer(DbContext& c, const QString& guid, std::map<qint64, double> quantities, QDateTime date);
// Puts everything still on the way back into the source store.
void returnTransferRest(DbContext& c, const QString& guid, QDateTime date);
// Marks the transfer and all its moves, receipts and returns included, deleted.
void deleteTransfer(DbContext& c, const QString& guid);
// Live transfers with their line counts, newest first.
std::vector<TransferSummary> transferSummaries(DbContext& c);

// Stock counts, damaged goods and count drafts.
// Stock counts (SetKind 0) and damaged goods (SetKind 1): settlements in one number sequence.
// Without a store they go to the main store. Each posting re-costs the items of its entries.
qint64 nextSettlementNumber(DbContext& c);
QString postSettlement(DbContext& c, int kind, const QDateTime& date, const QString& note,
    const std::vector<qint64>& mids, const std::vector<SettlementLineInput>& lines,
    std::optional<qint64> wid);
QString saveStockCount(DbContext& c, const QDateTime& date, const QString& note, const CountEntries& entries,
    std::optional<qint64> wid);
QString saveDamaged(DbContext& c, const QDateTime& date, const QString& note, const DamagedEntries& entries,
    std::optional<qint64> wid);
void deleteSettlement(DbContext& c, const QString& guid);
// The live lines with their items, by Ord.
std::vector<SettlementLine> settlementLines(DbContext& c, const QString& guid);
std::optional<CountDraft> countDraftById(DbContext& c, qint64 id);
std::vector<CountDraftLine> countDraftLinesOf(DbContext& c, qint64 id);
void deleteCountDraft(DbContext& c, qint64 id);
// Posts the count and, when a draft id is given, removes that draft, in one transaction.
QString postCount(DbContext& c, std::optional<qint64> draftId, QDateTime date, QString note,
    CountEntries entries, std::optional<qint64> wid);
// Live settlements of SetKind `kind`, newest first.
std::vector<Settlement> settlementsOfKind(DbContext& c, int kind);
qint64 saveCountDraft(DbContext& c, std::optional<qint64> id, CountDraftEntries entries, QString note,
    std::optional<qint64> wid);
std::map<qint64, qint64> overlappingDrafts(
    DbContext& c, std::optional<qint64> leaveOut, const std::vector<qint64>& mids, std::optional<qint64> wid);
// Every draft with its line count, last changed first.
std::vector<CountDraftInfo> countDrafts(DbContext& c);

} // namespace tavlo::db::stock
