/*
 * Sets up and tears down the facade: one worker on the database file, the memo and the caches on
 * this object's thread, and one object per area that shares them. The worker is handed the
 * migration, so an operation needs no schema check of its own and only passes its area function to
 * call. Closing stops the memo and the stock levels before the worker, and destruction ends the
 * worker before the members go.
 */
#include "tavlo/db/app_database.h"

#include "tavlo/db/answer_memo.h"
#include "tavlo/db/app_database_call.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/db/catalogue/catalogue_cache.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/exchange/exchange_db.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/stock/stock_level_cache.h"

#include <QDir>

#include <sqlite3.h>

#include <mutex>

namespace tavlo::db {

// The header repeats the number as a literal, so raising it in schema_setup alone stops the build
// here.
static_assert(AppDatabase::kSchemaVersion == schema_setup::kSchemaVersion);

namespace {

// SQLite's directory for temporary files, pointed once per process at the platform's.
void pointSqliteTempDirectory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dir = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        // SQLite expects this global to hold memory from its own allocator, and the QByteArray
        // dies with the lambda, so the path is copied with sqlite3_mprintf. The "%s" keeps a
        // percent sign in the path literal.
        sqlite3_temp_directory = sqlite3_mprintf("%s", dir.constData());
    });
}

} // namespace

AppDatabase::AppDatabase(QString path, QObject* parent)
    : QObject(parent)
    , _path(std::move(path))
{
    // Comes before the worker, because the global must not change while a connection is using it.
    pointSqliteTempDirectory();
    _worker = std::make_unique<DbWorker>(_path, migration());
    // A file without the FIFO tails its sales are costed from gets them while the shop is idle.
    _worker->setIdleStep(&posting::buildFifoTailsStep);
    // The memo and the caches take the worker as a raw pointer, so it must exist by now; the
    // catalogue cache also takes the stock levels, which are therefore made first.
    _memo = std::make_unique<AnswerMemo>(_worker.get(), this);
    _stockLevels = std::make_unique<StockLevelCache>(_worker.get(), this);
    _catalogueCache = std::make_unique<CatalogueCache>(_worker.get(), this, _stockLevels.get());
    _catalogueArea.reset(new CatalogueDb(*this));
    _stockArea.reset(new StockDb(*this));
    _postingArea.reset(new PostingDb(*this));
    _ledgerArea.reset(new LedgerDb(*this));
    _reportsArea.reset(new ReportsDb(*this));
    _healthArea.reset(new HealthDb(*this));
    _exchangeArea.reset(new ExchangeDb(*this));
}

// The worker is declared ahead of the memo, caches and areas, so the default order would destroy
// it after them; the explicit reset reverses that.
AppDatabase::~AppDatabase()
{
    // The worker's jobs may still use this object; they finish before the members go.
    _worker.reset();
}

std::unique_ptr<AppDatabase> AppDatabase::open(QObject* parent)
{
    return std::make_unique<AppDatabase>(databaseFile(), parent);
}

QString AppDatabase::databaseFile()
{
    return AppDirs::databaseFile();
}

DbMigration AppDatabase::migration()
{
    DbMigration m;
    m.targetVersion = kSchemaVersion;
    m.create = [](DbContext& c) { schema_setup::create(c); };
    m.upgrade = [](DbContext& c, int from, int) { schema_setup::upgrade(c, from); };
    m.beforeOpen = [](DbContext& c) { schema_setup::beforeOpen(c); };
    return m;
}

bool AppDatabase::isClosed() const
{
    return _worker->isClosed();
}

QString AppDatabase::keptAsideAtOpen() const
{
    return _worker->keptAsideAtOpen();
}

bool AppDatabase::ownLogAtOpen() const
{
    return _worker->ownLogAtOpen();
}

bool AppDatabase::readOnlyAtOpen() const
{
    return _worker->readOnlyAtOpen();
}

QFuture<void> AppDatabase::close()
{
    _memo->stop();
    _stockLevels->stop();
    return _worker->close();
}

QFuture<void> AppDatabase::backupTo(const QString& path)
{
    return _worker->copyTo(path);
}

QFuture<AppDatabase::Counts> AppDatabase::counts()
{
    // The template argument is the area function itself; call puts the worker's DbContext in front
    // of the arguments given here.
    return call<&schema_setup::counts>();
}

QFuture<std::optional<QString>> AppDatabase::metaGet(const QString& key)
{
    return call<&schema_setup::metaGet>(key);
}

QFuture<void> AppDatabase::metaSet(const QString& key, const QString& value)
{
    return call<&schema_setup::metaSet>(key, value);
}

} // namespace tavlo::db
