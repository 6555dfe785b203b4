#include "tavlo/db/app_database.h"

#include "tavlo/db/app_dirs.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <mutex>

namespace tavlo::db {

namespace {

// SQLite's directory for temporary files, pointed once per process at the platform's.
void pointSqliteTempDirectory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dir = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", dir.constData());
    });
}

constexpr int kKeptAnswers = 40;

} // namespace

AppDatabase::AppDatabase(QString path, QObject* parent)
    : QObject(parent)
    , _path(std::move(path))
{
    pointSqliteTempDirectory();
    _worker = std::make_unique<DbWorker>(_path, migration());
}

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
    m.create = [this](DbContext& c) { _create(c); };
    m.upgrade = [this](DbContext& c, int from, int) { _upgrade(c, from); };
    m.beforeOpen = [this](DbContext& c) { _beforeOpen(c); };
    return m;
}

QFuture<void> AppDatabase::close()
{
    QObject::disconnect(_noticeSubscription);
    _noticeSubscription = {};
    _countingWrites = false;
    _watchingMoves = false;
    _stockLevels.reset();
    return _worker->close();
}

QFuture<void> AppDatabase::backupTo(const QString& path)
{
    return _worker->run([path](DbContext& c) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw AppError(QStringLiteral("Could not replace the file %1").arg(path));
        // The target is bound, so no path can break out of the statement.
        c.execute(QStringLiteral("VACUUM INTO ?"), { path });
    });
}

QFuture<AppDatabase::Counts> AppDatabase::counts()
{
    return _worker->run([](DbContext& c) {
        static const std::pair<const char*, const char*> kinds[] = {
            { "items", "tblMats" },
            { "parties", "tblCustSupp" },
            { "sales", "tblSaleInvoice" },
            { "purchases", "tblBayInvoice" },
            { "vouchers", "tblTakePayment" },
            { "counts", "tblMatSettlement" },
        };
        Counts result;
        for (const auto& [key, table] : kinds) {
            const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE IsDelete = 0")
                                          .arg(QLatin1String(table)))
                                 .toInt();
            result.emplace_back(QString::fromLatin1(key), n);
        }
        return result;
    });
}

// ---- Meta store

std::optional<QString> AppDatabase::metaGet(DbContext& c, const QString& key)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT Value FROM tblTavloMeta WHERE Key = ?"), { key });
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("Value")).toText();
}

void AppDatabase::metaSet(DbContext& c, const QString& key, const QString& value)
{
    c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?) "
                             "ON CONFLICT(Key) DO UPDATE SET Value = excluded.Value"),
        { key, value }, { QStringLiteral("tblTavloMeta") });
}

QFuture<std::optional<QString>> AppDatabase::metaGet(const QString& key)
{
    return _worker->run([key](DbContext& c) { return metaGet(c, key); });
}

QFuture<void> AppDatabase::metaSet(const QString& key, const QString& value)
{
    return _worker->run([key, value](DbContext& c) { metaSet(c, key, value); });
}

// ---- Table notices: write counters of the memo and the stock-level cache

void AppDatabase::onTablesUpdated(const QSet<QString>& tables)
{
    if (_countingWrites) {
        for (const QString& t : tables)
            ++_writeCounts[t];
    }
    if (_watchingMoves && tables.contains(QStringLiteral("tblMatMoves"))) {
        ++_stockGeneration;
        _stockLevels.reset();
    }
}

qint64 AppDatabase::_gen(const QSet<QString>& tables)
{
    if (!_countingWrites && !isClosed()) {
        _countingWrites = true;
        if (!_noticeSubscription)
            _noticeSubscription
                = connect(_worker.get(), &DbWorker::tablesUpdated, this, &AppDatabase::onTablesUpdated);
    }
    qint64 sum = 0;
    for (const QString& t : tables)
        sum += _writeCounts.value(t, 0);
    return sum;
}

void AppDatabase::_keepAnswer(const QString& key, qint64 generation, std::any answer)
{
    auto it = _kept.find(key);
    if (it != _kept.end()) {
        it->second = { generation, std::move(answer) };
        return;
    }
    _kept.emplace(key, Kept { generation, std::move(answer) });
    _keptOrder.push_back(key);
    if (int(_keptOrder.size()) > kKeptAnswers) {
        _kept.erase(_keptOrder.front());
        _keptOrder.pop_front();
    }
}

} // namespace tavlo::db
