#pragma once

// How the facade is laid out. Every caller reaches an operation as `db.name(...)` on the one
// object it is handed, and C++ declares a class's members in one place, so the operations stay
// members of this one class, grouped below by area (stores and stock, posting, stock documents,
// catalogue, ledger, reports, bulk delete, data check, exchange); splitting them into area objects
// would rewrite every call in the screens for no lighter include. What keeps this header light is
// that the declarations name their rows and answers through db_fwd.h alone: a caller includes it
// for the operations and the types header of each area whose rows it reads. The worker, the
// connection and the table statements stay behind the forward declarations here and in
// query_stream.h; the free-form jobs are in app_database_work.h, for tests and tools.
#include "tavlo/db/db_fwd.h"
#include "tavlo/db/failed_future.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QMetaObject>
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

// The one data-access object of the program: the shop database "tavlo.sqlite" at schema version 11.
// Every operation returns a future and runs on the database worker: it forwards to the function of
// its area module (tavlo/db/<area>/<area>.h), which takes the worker's DbContext and composes with
// the others inside one job and one transaction. The answer memo and the catalogue and stock-level
// caches live on this object's thread. Used from the UI thread; a caller includes the area's types
// header of the rows and answers it reads (for example tavlo/db/stock/stock_types.h).
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 11;

    // Quantities keyed by item or store id, in the order the caller gives them.
    using QuantityList = std::vector<std::pair<qint64, double>>;
    using StockMap = QMap<qint64, double>;
    using StockLevels = std::shared_ptr<const StockMap>;
    // The live-row counts under "items", "parties", "sales", "purchases", "vouchers", "counts".
    using Counts = std::vector<std::pair<QString, qint64>>;

    // The database on `path`. Nothing touches the file until the first operation.
    explicit AppDatabase(QString path, QObject* parent = nullptr);
    ~AppDatabase() override;

    // The database on "tavlo.sqlite" in the application-support directory.
    static std::unique_ptr<AppDatabase> open(QObject* parent = nullptr);
    static QString databaseFile();

    int schemaVersion() const { return kSchemaVersion; }
    // Creation, upgrade and the steps of every open, as the worker runs them before the first job.
    DbMigration migration();

    const QString& path() const { return _path; }
    DbWorker* worker() const { return _worker.get(); }
    // Stops following table notices, then closes the connection; later calls fail with
    // DatabaseClosedError.
    QFuture<void> close();
    bool isClosed() const;
    // The set of copies the open made of the file and a stray log beside it (db::SetAside), or
    // empty; read it once the first operation has answered.
    QString keptAsideAtOpen() const;
    // Whether the open found the file one this user may not write (reads work, saves fail); read
    // it once the first operation has answered.
    bool readOnlyAtOpen() const;

    // Runs fn(DbContext&) on the worker (plain, or in one transaction). Defined in
    // "tavlo/db/app_database_work.h", which neither the screens nor the services include: they
    // reach the database through the named operations below, tests and tools through these.
    template <typename F> auto run(F&& fn);
    template <typename F> auto transaction(F&& fn);

    // The answer memo of this database (UI thread only).
    AnswerMemo& memo() { return *_memo; }

    // A consistent copy of the open database at `path`; a file already there is replaced.
    QFuture<void> backupTo(const QString& path);
    QFuture<Counts> counts();

    // Meta store: the program's own key/value bookkeeping inside the shop file.
    QFuture<std::optional<QString>> metaGet(const QString& key);
    QFuture<void> metaSet(const QString& key, const QString& value);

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

    // Invoices, vouchers, held tickets, FIFO costing and invoice profits.
    // FIFO costing: rewrites Price1 of the costed moves of the items from their whole history. Each
    // chunk of 400 items runs as its own job and transaction, and progress is called on this
    // object's thread (posting::fifoRecost joins the caller's transaction and calls it on the
    // worker). Returns the number of moves changed (or that would change).
    QFuture<int> fifoRecost();
    QFuture<int> fifoRecost(FifoRecostOptions options);
    // Writes the missing "fifoOpen:" costs of the items that have an opening quantity.
    QFuture<void> ensureOpeningCosts(std::vector<qint64> mids);
    // Inserts or replaces the item's opening unit cost.
    QFuture<void> setOpeningCost(qint64 mid, double cost);
    // True once a full real re-cost has been recorded ("fifo.applied").
    QFuture<bool> fifoApplied();
    // True while a full re-cost is owed: a change's re-cost or a full run did not reach its end.
    QFuture<bool> recostOwed();
    // Item id -> opening unit cost, over every "fifoOpen:" row.
    QFuture<std::map<qint64, double>> fifoOpeningCosts();

    // Invoices (20 to 23): the head and its lines, posted in one transaction with the stock signs,
    // the first unit costs, the FIFO re-cost and, for a purchase, the items' purchase prices. The
    // answer is the head as stored (iid, wid and lTotal filled in). A head stored as deleted is
    // refused with DeletedDocumentError.
    QFuture<InvoiceHead> saveInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines);
    // The editor's save (tavlo/db/save_checks.h): what its checks read, as one job, and the
    // write, in one transaction with the next number of the type for a new head (`numberIt`)
    // and the deletion of the held ticket it came from; a failure writes nothing.
    QFuture<SaveCheckFacts> saveCheckFacts(SaveCheckAsk ask);
    QFuture<InvoiceHead> saveEditedInvoice(InvoiceHead head, std::vector<MatMovesCompanion> lines,
        bool numberIt, std::optional<qint64> heldTicket);
    // Both in one job and one transaction: the facts read, then the write when `passes` says so
    // (called on the worker with the facts). The answer carries the facts, and the head as written
    // or none.
    QFuture<CheckedSave> saveCheckedInvoice(SaveCheckAsk ask, SaveJudge passes, InvoiceHead head,
        std::vector<MatMovesCompanion> lines, bool numberIt, std::optional<qint64> heldTicket);
    // The highest number stored for the type (deleted invoices count), plus 1.
    QFuture<qint64> nextInvoiceNumber(int type);
    // The live lines, by Ord.
    QFuture<std::vector<MatMove>> linesOf(QString guid);
    // Deleted invoices included.
    QFuture<std::optional<InvoiceHead>> invoiceByGuid(QString guid);
    // Logical delete of the head and its moves, with the FIFO re-cost.
    QFuture<void> deleteInvoice(QString guid);

    // Vouchers (7 receipt, 8 payment): upsert on PID with LTotal = Total x rate; returns the PID.
    // A voucher stored as deleted is refused with DeletedDocumentError.
    QFuture<qint64> saveVoucher(TakePaymentsCompanion row);
    QFuture<qint64> nextVoucherNumber(int type);
    QFuture<std::optional<Voucher>> voucherByGuid(QString guid);
    QFuture<void> deleteVoucher(QString guid);

    // Held tickets: parked documents as JSON text, deleted for real.
    QFuture<qint64> holdInvoice(int type, QString label, QString json);
    // Sets the JSON; the label only when one is given and not empty.
    QFuture<void> updateHeld(qint64 hid, QString json, std::optional<QString> label = std::nullopt);
    QFuture<std::optional<HeldInvoice>> heldById(qint64 hid);
    QFuture<void> deleteHeld(qint64 hid);
    // The tickets of a type, newest first.
    std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> watchHeld(int type, QObject* receiver,
        std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The tickets of a type, HID ascending.
    std::unique_ptr<QueryStream<std::vector<HeldInvoice>>> watchTickets(int type, QObject* receiver,
        std::function<void(const std::vector<HeldInvoice>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The integer "mid" of every line of a ticket's JSON, in order; malformed text gives none.
    static std::vector<qint64> heldItemIds(const QString& json);

    // Revenue and FIFO cost of the live sales and sale returns of whole local days, newest first.
    QFuture<std::vector<InvoiceProfitRow>> invoiceProfits(QDateTime from, QDateTime to);
    // Quantity and FIFO value of the goods items (or the one item) at `at`, over all stores.
    QFuture<StockValueMap> fifoStockValue(std::optional<qint64> mid, QDateTime at);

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

    // Item catalogue, item writes, units, groups, pictures and attributes.
    // ---- Item catalogue and lookups
    // Every live item by Arabic name with its prices and stock; kept until the next write to
    // tblMats, tblMatPrices or tblMatMoves, and shared by every caller meanwhile.
    QFuture<ItemList> catalog();
    // The kept catalogue at once, without reading; null while none is kept.
    ItemList catalogKept();
    // A copy of the catalogue that the caller may sort or change.
    QFuture<ItemViews> allItems();
    // filterItems over the catalogue, answered at once and again after each write to items, prices
    // or moves; only the latest request's answer is delivered. Destroying the stream cancels it.
    std::unique_ptr<ItemStream> watchItems(QObject* receiver, std::function<void(const ItemList&)> onAnswer,
        QString search = {}, qint64 group = 0, std::function<void(std::exception_ptr)> onError = {});
    // Group 0: all items, -1: items without group, else that group's items; the search (trimmed,
    // any case) must occur in the name, English name or code. With neither, `list` itself.
    ItemList filterItems(const ItemList& list, const QString& search, qint64 group);
    // The same rule, answered as positions into `list`, ascending, without copying any item.
    std::vector<int> filterItemRows(const ItemList& list, const QString& search, qint64 group);
    // The search keys of `list` when they are at hand (a catalogue answer's always are); else none.
    // For a filter run off the UI thread by the same rule (ItemSearch).
    ItemSearchKeys searchKeysOf(const ItemList& list) const;
    // Deleted items too; the catalogue is not consulted.
    QFuture<std::optional<ItemView>> itemById(qint64 mid);
    // Live items whose Code is exactly the trimmed code, by MID.
    QFuture<ItemViews> itemsByCode(const QString& code);
    QFuture<std::optional<ItemView>> itemByCode(const QString& code);
    // The live item whose MID is the whole number written in the text.
    QFuture<std::optional<ItemView>> itemByNumber(const QString& text);

    // ---- Item writes
    // Saves the item and its price row, records the opening cost of an item never bought when the
    // cost changed, brings the store openings in line with FBalance when given and re-costs; one
    // transaction. Returns the MID.
    QFuture<qint64> saveItem(
        MatsCompanion row, double salePrice, double cost, double unit2Price = 0.0, double unit3Price = 0.0);
    // What still uses each item (all items when no ids are given); unused items are absent.
    QFuture<ItemUses> itemUses(std::optional<std::vector<qint64>> mids = std::nullopt);
    // Logically deletes the unused items among the ids; returns them, each once.
    QFuture<std::vector<qint64>> deleteItems(std::vector<qint64> mids);
    // False when the item is in use.
    QFuture<bool> deleteItem(qint64 mid);

    // The items of a spreadsheet import, each item saved and committed on its own
    // (catalogue::importItems).
    QFuture<ItemsImportResult> importItems(
        std::vector<ItemsImportRow> adds, std::vector<ItemsImportRow> updates, ItemsImportTerms terms);

    // ---- Units
    // The live unit of that Arabic or English name, made when there is none; 0 for a blank name.
    QFuture<qint64> unitIdByName(const QString& name);
    // Always an insert; returns the new UID.
    QFuture<qint64> saveUnit(UnitsCompanion row);
    QFuture<std::vector<Unit>> unitsList();
    // The one to three units in which the item can be entered, base unit first.
    QFuture<std::vector<UnitOption>> unitOptions(const ItemView& item);
    static std::vector<UnitOption> unitOptions(const ItemView& item, const std::vector<Unit>& units);

    // ---- Groups
    using GroupCounts = std::map<qint64, qint64>;
    QFuture<qint64> saveGroup(MatCategoriesCompanion row);
    // Releases the group's items, then marks it deleted; one transaction.
    QFuture<void> deleteGroup(qint64 id);
    // Ord 1, 2, 3 ... in the order given; one transaction.
    QFuture<void> reorderGroups(std::vector<qint64> ids);
    QFuture<std::vector<ItemGroup>> groupsList();
    std::unique_ptr<QueryStream<std::vector<ItemGroup>>> watchGroups(QObject* receiver,
        std::function<void(const std::vector<ItemGroup>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // The live groups through the answer memo: groupsKept never reads the database; the stream's
    // first answer is the kept list (delivered at once), and an equal first live answer is left out.
    std::shared_ptr<const std::vector<ItemGroup>> groupsKept();
    std::unique_ptr<QueryStream<std::vector<ItemGroup>>> watchGroupsKept(QObject* receiver,
        std::function<void(std::shared_ptr<const std::vector<ItemGroup>>)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // Group id -> number of live items; items without group under -1.
    std::unique_ptr<QueryStream<GroupCounts>> watchGroupItemCounts(QObject* receiver,
        std::function<void(const GroupCounts&)> onAnswer, bool goodsOnly = false,
        std::function<void(std::exception_ptr)> onError = {});
    // The live group of that Arabic or English name, made when there is none; none for a blank name.
    QFuture<std::optional<qint64>> groupIdByName(const QString& name);

    // ---- Pictures
    // Replaces the item's pictures by the non-empty texts, at most five, in one row.
    QFuture<void> saveItemPictures(qint64 mid, std::vector<std::optional<QString>> texts);
    // Up to five pictures, over the item's rows in ID order.
    QFuture<QStringList> itemPictures(qint64 mid);
    // Item id -> one to five pictures; items without any are absent.
    QFuture<std::map<qint64, QStringList>> allItemPictures();
    // The row's non-empty pictures in slot order.
    static QStringList picturesOf(const MatImage& row);
    // Item id -> the first picture of its lowest row that has one.
    QFuture<std::map<qint64, QString>> itemImages();

    // ---- Attributes
    // Saves the attribute and makes its live choices the non-blank names, in their order; choices
    // are matched by ANa, revived or marked deleted, never removed. One transaction. Returns Id.
    QFuture<qint64> saveXCenter(XCentersCompanion row, QStringList names);
    // False when answers on live lines use the attribute.
    QFuture<bool> deleteXCenter(qint64 id);
    // Live attributes with their live choices, by Number, then Id.
    QFuture<std::vector<XCenterDef>> xCenterDefs();
    // The live attributes the item's attribute list names, in xCenterDefs order.
    QFuture<std::vector<XCenterDef>> xCentersFor(const Mat& item);
    // The ids of an item attribute list; an unreadable text gives none.
    static std::vector<qint64> xCenterIds(const QString& text);
    static QString xCenterListJson(const std::vector<qint64>& ids);
    std::unique_ptr<QueryStream<std::vector<XCenter>>> watchXCenters(QObject* receiver,
        std::function<void(const std::vector<XCenter>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});

    // Parties, currencies, pay and delivery methods, expense kinds, balances, statements, lists.
    template <typename T> using OnLedgerAnswer = std::function<void(const T&)>;
    template <typename T> using OnKeptAnswer = std::function<void(std::shared_ptr<const T>)>;
    using OnLedgerError = std::function<void(std::exception_ptr)>;

    // Master-data saves: with the key present they update the row (and UpdatedAt), without it they
    // insert it with its own GUID or a new one. They return the row's key.
    QFuture<qint64> saveParty(CustSuppCompanion row);
    QFuture<qint64> saveCurrency(CListCompanion row);
    QFuture<qint64> savePayMethod(EmpProfCompanion row);
    QFuture<qint64> saveExpense(ExpensesCompanion row);

    // Logical deletes; false when the row is still in use.
    QFuture<bool> deleteParty(qint64 mid);
    QFuture<bool> deleteCurrency(qint64 cid);
    // No use check: documents keep the method's id. The number of rows changed.
    QFuture<int> deletePayMethod(qint64 natId);
    QFuture<bool> deleteExpense(qint64 expId);

    // Parties.
    QFuture<bool> partyHasMovements(qint64 mid);
    // Any row, deleted ones too.
    QFuture<std::optional<Party>> partyById(qint64 mid);
    // Live customers and suppliers together, by Arabic name.
    QFuture<std::vector<Party>> allParties();
    // Live parties of one kind by Arabic name; a non-blank search keeps those whose names or
    // telephone hold it (LIKE, so Latin letters match in any case).
    std::unique_ptr<QueryStream<std::vector<Party>>> watchParties(int mType, const QString& search,
        QObject* receiver, OnLedgerAnswer<std::vector<Party>> onAnswer, OnLedgerError onError = {});

    // Currencies: live ones, the main currency first, then by Arabic name.
    using CurrencyList = std::shared_ptr<const std::vector<Currency>>;
    QFuture<std::vector<Currency>> currencies();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchCurrencies(
        QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    // The same list through the answer memo; currenciesKept never reads the database.
    QFuture<CurrencyList> currenciesKeptRead();
    CurrencyList currenciesKept();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchCurrenciesKept(
        QObject* receiver, OnKeptAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    // Every row, deleted ones included, in table order.
    QFuture<std::vector<Currency>> allCurrencies();
    std::unique_ptr<QueryStream<std::vector<Currency>>> watchAllCurrencies(
        QObject* receiver, OnLedgerAnswer<std::vector<Currency>> onAnswer, OnLedgerError onError = {});
    QFuture<std::optional<Currency>> mainCurrency();
    QFuture<std::optional<Currency>> currencyById(qint64 cid);
    // The first of the ids that names a live currency, else the main currency.
    QFuture<std::optional<Currency>> firstLiveCurrency(std::vector<qint64> candidates);
    // Whether anything recorded (documents, prices, openings, credit limits) depends on the main
    // currency.
    QFuture<bool> hasMainCurrencyData();
    // Makes the currency the main one and re-bases every rate on it; false while data depends on
    // the main currency, or for a missing or deleted currency.
    QFuture<bool> setMainCurrency(qint64 cid);

    // Pay methods and delivery methods (Tp 50), by NatID.
    QFuture<std::vector<PayMethod>> payMethods(bool activeOnly = true);
    std::unique_ptr<QueryStream<std::vector<PayMethod>>> watchPayMethods(
        QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError = {});
    // The first active cash box, else the first active method.
    QFuture<std::optional<PayMethod>> defaultPayMethod();
    QFuture<std::vector<PayMethod>> deliveryMethods();
    // Active or not.
    std::unique_ptr<QueryStream<std::vector<PayMethod>>> watchDeliveryMethods(
        QObject* receiver, OnLedgerAnswer<std::vector<PayMethod>> onAnswer, OnLedgerError onError = {});

    // Expense kinds, by ExpID.
    QFuture<std::vector<Expense>> expensesList();
    std::unique_ptr<QueryStream<std::vector<Expense>>> watchExpenses(
        QObject* receiver, OnLedgerAnswer<std::vector<Expense>> onAnswer, OnLedgerError onError = {});
    QFuture<std::optional<Expense>> expenseById(qint64 expId);

    // Balances: credit invoices and vouchers naming the party by their local total, plus the
    // opening balance by party kind. Every live party has an entry; deleted ones only for their
    // documents.
    QFuture<PartyBalanceMap> partyBalances();
    QFuture<double> partyBalance(qint64 mid);
    // Over every document dated before that instant, opening included; 0 for an unknown party.
    QFuture<double> balanceBefore(qint64 mid, const QDateTime& date);
    // The party's documents from `from` (when given) to `to`, both as given, oldest first; cash
    // invoices as cash rows when `withCash`. The opening is never a row.
    QFuture<std::vector<LedgerRow>> statement(
        qint64 mid, const QDateTime& to, std::optional<QDateTime> from = std::nullopt, bool withCash = false);
    // Live parties of one kind whose balance is at least 0.005 either way, largest first; for
    // suppliers the amount the shop owes is positive.
    QFuture<std::vector<PartyDebt>> debts(int mType);
    // Every live party with its balance before the first day and its movements in the whole days.
    QFuture<PartyPeriods> partyPeriods(const QDateTime& from, const QDateTime& to);
    std::optional<PartyPeriods> partyPeriodsKept(const QDateTime& from, const QDateTime& to);

    // Document lists: the days of one type (newest first) and the documents of one day, through
    // the answer memo.
    std::unique_ptr<QueryStream<std::vector<DocDay>>> watchDocDays(
        int type, QObject* receiver, OnKeptAnswer<std::vector<DocDay>> onAnswer, OnLedgerError onError = {});
    std::shared_ptr<const std::vector<DocDay>> docDaysKept(int type);
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchDocsOn(int type, const QDateTime& day,
        QObject* receiver, OnKeptAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    std::shared_ptr<const std::vector<DocSummary>> docsOnKept(int type, const QDateTime& day);
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchInvoices(int type, const QDateTime& day,
        QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    std::unique_ptr<QueryStream<std::vector<DocSummary>>> watchVouchers(int type, const QDateTime& day,
        QObject* receiver, OnLedgerAnswer<std::vector<DocSummary>> onAnswer, OnLedgerError onError = {});
    // Every live invoice and voucher of the whole days, newest first.
    QFuture<std::vector<DocSummary>> accountingMovements(const QDateTime& from, const QDateTime& to);
    // Live invoices of the type, of one party when given, newest first.
    QFuture<std::vector<DocSummary>> invoicesForParty(std::optional<qint64> partyId, int type);
    // Calls onChange after every committed write to the invoice or voucher tables, until the
    // receiver goes or the connection is disconnected.
    QMetaObject::Connection watchMoneyTables(QObject* receiver, std::function<void()> onChange);

    // Period summary, today figures, comparison, item profit, inventory, stock moves, samples.
    // The figures of the whole days from..to, kept in the answer memo.
    QFuture<PeriodSummary> summary(const QDateTime& from, const QDateTime& to);
    // The day of `t`: its net sales and number of sales, and the cash box over all dates.
    QFuture<TodaySummary> today(const QDateTime& t);
    // The whole days from..to cut by step "d", "w" (weeks start on Sunday) or "m"; newest first,
    // only buckets that received something.
    QFuture<std::vector<PeriodBucket>> comparison(
        const QDateTime& from, const QDateTime& to, const QString& step);
    // Profit per item of the sale lines of the period, largest profit first.
    QFuture<std::vector<ItemProfitRow>> itemProfit(const QDateTime& from, const QDateTime& to);
    // Quantity and revenue per attribute answer, by attribute name, then quantity descending.
    QFuture<std::vector<XCenterReportRow>> xCenterReport(const QDateTime& from, const QDateTime& to);
    // group: -1 items without group, 0 all, else that group. Price type 1 cost (FIFO), 3 last
    // purchase, 4 sale, else Price1. Rows in MID order, one per matching goods item.
    QFuture<std::vector<InventoryRow>> inventoryReport(const QDateTime& from, const QDateTime& to,
        qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid);
    // Stock moves of the period, newest first; without a store the transfer legs are left out.
    QFuture<StockMoveList> stockMovements(
        const QDateTime& from, const QDateTime& to, std::optional<qint64> mid, std::optional<qint64> wid);
    // Records the GUIDs of sample rows in tblTavloSample, in one transaction.
    QFuture<void> markSamples(QStringList guids);
    // The sample data set (tavlo/db/samples/sample_types.h): its units, made when missing, then
    // its attribute, groups, items, parties and documents dated before `now`; answers the GUIDs
    // written (samples::writeDocuments).
    QFuture<SampleUnits> sampleUnits();
    QFuture<QStringList> writeSampleDocuments(SampleUnits units, QDateTime now);

    // Bulk delete (tavlo/db/wipe/wipe_types.h).
    // What each kind would remove; only reads.
    QFuture<WipeCounts> wipeCounts();
    // Deletes the kind in one transaction, with the FIFO re-cost after the sales, purchases and
    // warehouse kinds. Answers what it removed, counted inside that transaction (the kind's
    // counters; `wipeRowTotal` gives the number). A failure changes nothing.
    QFuture<WipeCounts> wipe(WipeKind kind);
    // Invoices, vouchers, settlements and transfers, live or deleted, created or changed later
    // than `time` cut to whole seconds; an invalid time counts them all.
    QFuture<int> documentsChangedSince(QDateTime time);

    // The data check (tavlo/db/maintenance/mnt_session.h): one step of it on the worker, and its
    // repairs in one transaction, with the openings brought in line after them when asked.
    QFuture<void> maintenanceStep(std::function<void(MntSession&)> step);
    QFuture<int> maintenanceRepair(std::function<int(MntSession&)> repairs, bool reconcileOpenings);
    // Picture rows holding a text longer than bigLimit characters; a row's five texts (none when
    // it is gone), and their rewrite, the first kept where none is given (answers the rows changed).
    QFuture<std::vector<qint64>> bigPictureIds(qint64 bigLimit);
    QFuture<std::optional<MntPictureTexts>> pictureRow(qint64 id);
    QFuture<int> writePictureRow(qint64 id, MntPictureTexts texts);

    // The ERP exchange file (tavlo/db/erp_import/erp_import_types.h).
    // What an import's preview compares the file with, the link record stored under `linkKey`
    // included.
    QFuture<ErpImportFacts> erpImportFacts(QString linkKey);
    // Whether the shop holds data of its own (beyond the sample set and the defaults).
    QFuture<bool> erpHasOwnData();
    // Writes the file in one transaction (erp_import::writeImport).
    QFuture<ErpImportWritten> erpImport(ErpImportInput input);
    // The export for the ERP, read in one transaction (tavlo/db/erp_export/erp_export_types.h).
    QFuture<ExportBundle> erpExport(ExportRequest request);

private:
    // Fn(c, args...) as one job on the worker (defined in app_database_call.h).
    template <auto Fn, typename... A> auto call(A&&... args);

    QString _path;
    std::unique_ptr<DbWorker> _worker;
    // UI side.
    std::unique_ptr<AnswerMemo> _memo;
    std::unique_ptr<StockLevelCache> _stockLevels;
    std::unique_ptr<CatalogueCache> _catalogue;
};

} // namespace tavlo::db
