#pragma once

// The names the database facade's declarations use, declared without their definitions, so that a
// file naming AppDatabase pulls in no table or answer header. The aliases are the same types as in
// their own headers (item_view.h, catalogue/item_search.h, ledger_types.h, stock_doc_types.h,
// invoice_profit.h, save_checks.h).
#include <QHash>
#include <QMap>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavlo::db {

class AnswerMemo;
class AppDatabase;
class CatalogueDb;
class ExchangeDb;
class HealthDb;
class LedgerDb;
class PostingDb;
class ReportsDb;
class StockDb;
class CatalogueCache;
class DbContext;
class DbWorker;
class ItemStream;
class MntSession;
class StockLevelCache;
struct DbMigration;
template <typename T> class QueryStream;

// Rows and partial rows of the tables.
struct Currency;
struct CListCompanion;
struct CountDraft;
struct CountDraftLine;
struct CustSuppCompanion;
struct EmpProfCompanion;
struct Expense;
struct ExpensesCompanion;
struct HeldInvoice;
struct ItemGroup;
struct Mat;
struct MatCategoriesCompanion;
struct MatImage;
struct MatMove;
struct MatMovesCompanion;
struct MatsCompanion;
struct Party;
struct PayMethod;
struct Settlement;
struct StocksCompanion;
struct Store;
struct TakePaymentsCompanion;
struct Transfer;
struct Unit;
struct UnitsCompanion;
struct Voucher;
struct XCenter;
struct XCentersCompanion;

// Answers and inputs of the operations.
struct CountDraftInfo;
struct CountEntry;
struct CountQty;
struct DocDay;
struct DocSummary;
struct ErpImportFacts;
struct ExportBundle;
struct ExportRequest;
struct ErpImportInput;
struct ErpImportWritten;
struct FifoRecostOptions;
struct InventoryRow;
struct InvoiceHead;
struct InvoiceProfitRow;
struct ItemProfitRow;
struct ItemView;
struct ItemsImportResult;
struct ItemsImportRow;
struct ItemsImportTerms;
struct LedgerRow;
struct PartyPeriods;
struct PeriodBucket;
struct PeriodSummary;
struct SampleUnits;
struct SaveCheckAsk;
struct SaveCheckFacts;
struct CheckedSave;
class StockMoveList;
struct StockMoveRow;
struct TodaySummary;
struct TransferInput;
struct TransferLineState;
struct TransferSummary;
struct UnitOption;
struct WipeCounts;
struct XCenterDef;
struct XCenterReportRow;
enum class ItemUse;
enum class WipeKind;

using ItemViews = std::vector<ItemView>;
using ItemList = std::shared_ptr<const ItemViews>;
struct ItemKeys;
using ItemSearchKeys = std::shared_ptr<const ItemKeys>;
using ItemUseSet = std::set<ItemUse>;
using ItemUses = std::map<qint64, ItemUseSet>;
using PartyBalanceMap = QHash<qint64, double>;
using PartyDebt = std::pair<Party, double>;
using CountEntries = std::vector<std::pair<qint64, CountQty>>;
using SaveJudge = std::function<bool(const SaveCheckFacts&)>;
using DamagedEntries = std::vector<std::pair<qint64, double>>;
using CountDraftEntries = std::vector<std::pair<qint64, CountEntry>>;
using SettlementLine = std::pair<MatMove, Mat>;
using StockValueMap = QMap<qint64, std::pair<double, double>>;
// The five picture texts of a row (Image first).
using MntPictureTexts = std::array<std::optional<QString>, 5>;

} // namespace tavlo::db
