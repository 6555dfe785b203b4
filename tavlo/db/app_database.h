#pragma once

#include "tavlo/db/app_error.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/db_worker.h"
#include "tavlo/db/query_stream.h"
#include "tavlo/db/schema/tables.h"
// Types of the posting operations.
// <posting-includes>
// </posting-includes>
// Types of the stock documents.
// <stockdocs-includes>
// </stockdocs-includes>
// Types of the catalogue queries.
// <catalogue-includes>
// </catalogue-includes>
// Types of the ledger queries.
// <ledger-includes>
// </ledger-includes>

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db {

// A future that has already failed with `error`.
template <typename T> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

// The one data-access object of the program: the shop database "tavlo.sqlite" at schema version 11.
// Every operation returns a future and runs on the database worker; the overloads that take a
// DbContext run on the worker inside the caller's job (and its transaction, when one is open).
// Used from the UI thread.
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
    bool isClosed() const { return _worker->isClosed(); }

    // Runs fn(DbContext&) on the worker (plain, or in one transaction).
    template <typename F> auto run(F&& fn) { return _worker->run(std::forward<F>(fn)); }
    template <typename F> auto transaction(F&& fn) { return _worker->transaction(std::forward<F>(fn)); }

    // A consistent copy of the open database at `path`; a file already there is replaced.
    QFuture<void> backupTo(const QString& path);
    QFuture<Counts> counts();

    // Meta store: the program's own key/value bookkeeping inside the shop file.
    QFuture<std::optional<QString>> metaGet(const QString& key);
    QFuture<void> metaSet(const QString& key, const QString& value);
    static std::optional<QString> metaGet(DbContext& c, const QString& key);
    static void metaSet(DbContext& c, const QString& key, const QString& value);

    // Stores.
    QFuture<qint64> mainStoreId();
    qint64 mainStoreId(DbContext& c);
    // The live ordinary stores, the main store first.
    QFuture<std::vector<Store>> stores();
    static std::vector<Store> stores(DbContext& c);
    std::unique_ptr<QueryStream<std::vector<Store>>> watchStores(QObject* receiver,
        std::function<void(const std::vector<Store>&)> onAnswer,
        std::function<void(std::exception_ptr)> onError = {});
    // `stores`, plus the store `wid` (for example a deleted one) when it is not among them.
    QFuture<std::vector<Store>> storesWith(std::optional<qint64> wid);
    // Any row, deleted and transit stores included.
    QFuture<std::optional<Store>> storeById(qint64 wid);
    static std::optional<Store> storeById(DbContext& c, qint64 wid);
    QFuture<std::map<qint64, Store>> storeMap();
    QFuture<qint64> saveStore(StocksCompanion row);
    qint64 saveStore(DbContext& c, StocksCompanion row);
    // False when refused: the main store, or a store still in use (see storeUses).
    QFuture<bool> deleteStore(qint64 wid);
    // What still uses the store, of "moves", "opening", "drafts", "pending", in this order.
    QFuture<QStringList> storeUses(qint64 wid);
    static QStringList storeUses(DbContext& c, qint64 wid);

    // Stock on hand, in base units. stockOf and stockLevels give the moves alone over all stores
    // (callers add tblMats.FBalance); the per-store queries include the store's opening.
    QFuture<double> stockOf(qint64 mid);
    static double stockOf(DbContext& c, qint64 mid);
    QFuture<double> stockOfIn(qint64 mid, qint64 wid);
    static double stockOfIn(DbContext& c, qint64 mid, qint64 wid);
    // Cached until the next write to tblMatMoves; callers share the one read-only map.
    QFuture<StockLevels> stockLevels();
    QFuture<StockMap> stockLevelsIn(qint64 wid);
    static StockMap stockLevelsIn(DbContext& c, qint64 wid);
    QFuture<StockMap> itemStockByStore(qint64 mid);
    static StockMap itemStockByStore(DbContext& c, qint64 mid);

    // Opening quantities per store (tblMatBalance); tblMats.FBalance holds each item's sum.
    QFuture<StockMap> openingsIn(qint64 wid);
    static StockMap openingsIn(DbContext& c, qint64 wid);
    QFuture<StockMap> openingsOf(qint64 mid);
    static StockMap openingsOf(DbContext& c, qint64 mid);
    // All stores of one item (store id -> quantity), in one transaction; 0 removes the row.
    QFuture<void> saveOpenings(qint64 mid, QuantityList byStore);
    // All items of one store (item id -> quantity), in one transaction; 0 removes the row.
    QFuture<void> setOpenings(qint64 wid, QuantityList byItem);
    // Moves any difference between tblMats.FBalance and the item's store rows into the main store,
    // for one item or all. The DbContext form joins the caller's transaction.
    QFuture<void> reconcileOpenings(std::optional<qint64> mid = std::nullopt);
    void reconcileOpenings(DbContext& c, std::optional<qint64> mid = std::nullopt);

    // FIFO costing hooks called by every write of openings. The FIFO engine is not built yet: both
    // do nothing for now (app_database_fifo.cpp) and are where that engine plugs in.
    void ensureOpeningCosts(DbContext& c, const std::vector<qint64>& mids);
    void fifoRecost(DbContext& c, const std::vector<qint64>& mids, std::optional<QDateTime> from);

    // Invoices, vouchers, held tickets, FIFO costing and invoice profits.
    // <posting>
    // </posting>

    // Transfers between stores, stock counts, damaged goods and count drafts.
    // <stockdocs>
    // </stockdocs>

    // Item catalogue, item writes, units, groups, pictures and attributes.
    // <catalogue>
    // </catalogue>

    // Parties, currencies, pay and delivery methods, expense kinds, balances, statements, lists.
    // <ledger>
    // </ledger>

protected:
    // One opening write: item, store, quantity.
    struct OpeningEntry {
        qint64 mid;
        qint64 wid;
        double quantity;
    };

    // Migration steps.
    void _create(DbContext& c);
    void _upgrade(DbContext& c, int from);
    void _beforeOpen(DbContext& c);
    // Creates the table unless sqlite_master lists one of that name.
    static void _createTable(DbContext& c, const QString& table);
    // Adds the column unless the table has one of that name in any case; true when it added it.
    static bool _addColumn(DbContext& c, const QString& table, const QString& column);
    void _seedDefaults(DbContext& c);

    qint64 _ensureMainStore(DbContext& c);
    void _writeOpenings(DbContext& c, const std::vector<OpeningEntry>& entries);
    static bool _hasPurchases(DbContext& c, qint64 mid);

    // <posting-internal>
    // </posting-internal>
    // <stockdocs-internal>
    // </stockdocs-internal>
    // <catalogue-internal>
    // </catalogue-internal>
    // <ledger-internal>
    // </ledger-internal>

    // The answer memo: answers of read queries kept per key with the generation of the tables they
    // were read from. UI thread only.
    qint64 _gen(const QSet<QString>& tables);
    void _keepAnswer(const QString& key, qint64 generation, std::any answer);

    template <typename T> std::shared_ptr<const T> _keptNow(const QString& key, const QSet<QString>& tables)
    {
        if (isClosed())
            return {};
        return _keptAt<T>(key, _gen(tables));
    }

    // The kept answer when current; else compute's answer, kept when no write to `tables` was
    // noticed while it ran.
    template <typename T>
    QFuture<std::shared_ptr<const T>> _keep(
        const QString& key, const QSet<QString>& tables, std::function<QFuture<T>()> compute)
    {
        if (isClosed())
            return failedFuture<std::shared_ptr<const T>>(std::make_exception_ptr(DatabaseClosedError()));
        const qint64 g = _gen(tables);
        if (auto kept = _keptAt<T>(key, g))
            return QtFuture::makeReadyFuture(kept);
        return compute().then(this, [this, key, tables, g](T value) {
            auto answer = std::make_shared<const T>(std::move(value));
            if (_gen(tables) == g)
                _keepAnswer(key, g, std::any(answer));
            return answer;
        });
    }

    // A query stream whose first answer is the current kept one (delivered at once); the first
    // live answer is left out when `same` finds it equal to that. Every live answer is kept.
    template <typename T>
    std::unique_ptr<QueryStream<T>> _keptWatch(const QString& key, const QSet<QString>& tables,
        QObject* receiver, std::function<T(DbContext&)> query,
        std::function<void(std::shared_ptr<const T>)> onAnswer,
        std::function<void(std::exception_ptr)> onError, std::function<bool(const T&, const T&)> same)
    {
        auto pending = std::make_shared<std::shared_ptr<const T>>(_keptNow<T>(key, tables));
        if (*pending)
            onAnswer(*pending);
        QPointer<AppDatabase> self(this);
        return watch<T>(
            _worker.get(), tables, receiver, std::move(query),
            [self, key, tables, pending, onAnswer, same](const T& v) {
                auto answer = std::make_shared<const T>(v);
                if (self)
                    self->_keepAnswer(key, self->_gen(tables), std::any(answer));
                if (*pending) {
                    const auto first = std::move(*pending);
                    pending->reset();
                    if (same && same(*first, v))
                        return;
                }
                onAnswer(answer);
            },
            std::move(onError));
    }

    template <typename T> static bool _sameList(const std::vector<T>& a, const std::vector<T>& b)
    {
        return a == b;
    }

private:
    template <typename T> std::shared_ptr<const T> _keptAt(const QString& key, qint64 generation) const
    {
        const auto it = _kept.find(key);
        if (it == _kept.end() || it->second.generation != generation)
            return {};
        if (const auto* p = std::any_cast<std::shared_ptr<const T>>(&it->second.answer))
            return *p;
        return {};
    }

    void onTablesUpdated(const QSet<QString>& tables);

    struct Kept {
        qint64 generation = 0;
        std::any answer;
    };

    QString _path;
    std::unique_ptr<DbWorker> _worker;

    // Worker side: the main store's WID, 0 until known.
    std::atomic<qint64> _mainStoreId { 0 };

    // UI side.
    QMetaObject::Connection _noticeSubscription;
    bool _countingWrites = false;
    QHash<QString, qint64> _writeCounts;
    std::map<QString, Kept> _kept;
    std::deque<QString> _keptOrder;
    bool _watchingMoves = false;
    qint64 _stockGeneration = 0;
    StockLevels _stockLevels;
};

} // namespace tavlo::db
