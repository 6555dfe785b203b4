#pragma once

// How the facade is laid out. AppDatabase owns the worker, the answer memo and the caches, and
// hands out one object per area (catalogue, stock, posting, ledger, reports, health, exchange),
// each declared in a small header of its own area: a caller includes the headers of the areas it
// uses, and the types header of each area whose rows it reads. The declarations name their rows
// and answers through db_fwd.h alone; the worker, the connection and the table statements stay
// behind the forward declarations here and in query_stream.h. The free-form jobs are in
// app_database_work.h, for tests and tools.
#include "tavlo/db/db_fwd.h"
#include "tavlo/db/failed_future.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo::db {

// The one data-access object of the program: the shop database "tavlo.sqlite" at schema version 11.
// Every operation, here and on the area objects, returns a future and runs on the database worker:
// it forwards to the function of
// its area module (tavlo/db/<area>/<area>.h), which takes the worker's DbContext and composes with
// the others inside one job and one transaction. The answer memo and the catalogue and stock-level
// caches live on this object's thread. Used from the UI thread; a caller includes the area's types
// header of the rows and answers it reads (for example tavlo/db/stock/stock_types.h).
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 11;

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
    // Whether the open found the file's own log, left by a run that ended without closing, and let
    // SQLite recover it; read it once the first operation has answered.
    bool ownLogAtOpen() const;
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

    // The operations, one object per area; a caller includes the header of each area it uses.
    CatalogueDb& catalogue() const { return *_catalogueArea; } // tavlo/db/catalogue/catalogue_db.h
    StockDb& stock() const { return *_stockArea; } // tavlo/db/stock/stock_db.h
    PostingDb& posting() const { return *_postingArea; } // tavlo/db/posting/posting_db.h
    LedgerDb& ledger() const { return *_ledgerArea; } // tavlo/db/ledger/ledger_db.h
    ReportsDb& reports() const { return *_reportsArea; } // tavlo/db/reports/reports_db.h
    HealthDb& health() const { return *_healthArea; } // tavlo/db/health/health_db.h
    ExchangeDb& exchange() const { return *_exchangeArea; } // tavlo/db/exchange/exchange_db.h

private:
    // Fn(c, args...) as one job on the worker (defined in app_database_call.h).
    template <auto Fn, typename... A> auto call(A&&... args);

    QString _path;
    std::unique_ptr<DbWorker> _worker;
    // UI side.
    std::unique_ptr<AnswerMemo> _memo;
    std::unique_ptr<StockLevelCache> _stockLevels;
    std::unique_ptr<CatalogueCache> _catalogueCache;
    // The areas share this object's worker, memo and caches.
    friend class CatalogueDb;
    friend class StockDb;
    friend class PostingDb;
    friend class LedgerDb;
    friend class ReportsDb;
    friend class HealthDb;
    friend class ExchangeDb;
    std::unique_ptr<CatalogueDb> _catalogueArea;
    std::unique_ptr<StockDb> _stockArea;
    std::unique_ptr<PostingDb> _postingArea;
    std::unique_ptr<LedgerDb> _ledgerArea;
    std::unique_ptr<ReportsDb> _reportsArea;
    std::unique_ptr<HealthDb> _healthArea;
    std::unique_ptr<ExchangeDb> _exchangeArea;
};

} // namespace tavlo::db
