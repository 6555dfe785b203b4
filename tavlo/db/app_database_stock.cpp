// Stores and stock on hand per store.
#include "tavlo/db/app_database.h"

namespace tavlo::db {

namespace {

const QString kStocks = QStringLiteral("tblStocks");
const QString kMoves = QStringLiteral("tblMatMoves");

std::vector<Store> readStores(const SqlRows& rows)
{
    std::vector<Store> stores;
    stores.reserve(rows.size());
    for (const SqlRow& row : rows)
        stores.push_back(StocksTable::instance().read(row));
    return stores;
}

AppDatabase::StockMap sumsBy(DbContext& c, const QString& sql, const SqlArgs& args)
{
    AppDatabase::StockMap result;
    for (const SqlRow& row : c.select(sql, args))
        result.insert(row.value(QStringLiteral("k")).toInt(), row.value(QStringLiteral("q")).toReal(0.0));
    return result;
}

} // namespace

// ---- The main store

qint64 AppDatabase::_ensureMainStore(DbContext& c)
{
    const SqlValue found = c.scalar(QStringLiteral(
        "SELECT WID FROM tblStocks WHERE IsMain = 1 AND IsDelete = 0 ORDER BY WID ASC LIMIT 1"));
    if (!found.isNull()) {
        _mainStoreId = found.toInt();
        return found.toInt();
    }
    const qint64 wid = c.insert(
        QStringLiteral("INSERT INTO tblStocks (GUID, WNo, ANa, ENa, IsMain) VALUES (?, ?, ?, ?, ?)"),
        { newGuid(), QStringLiteral("1"), QStringLiteral("المستودع الرئيسي"), QStringLiteral("Main store"),
            1 },
        { kStocks });
    // A store made inside a transaction may still be rolled back: remember it only once it is final.
    _mainStoreId = c.inTransaction() ? 0 : wid;
    return wid;
}

qint64 AppDatabase::mainStoreId(DbContext& c)
{
    const qint64 cached = _mainStoreId;
    return cached > 0 ? cached : _ensureMainStore(c);
}

QFuture<qint64> AppDatabase::mainStoreId()
{
    return _worker->run([this](DbContext& c) { return mainStoreId(c); });
}

// ---- Store lists and lookups

std::vector<Store> AppDatabase::stores(DbContext& c)
{
    return readStores(c.select(QStringLiteral("SELECT * FROM tblStocks WHERE IsDelete = 0 AND IsTransit = 0 "
                                              "ORDER BY IsMain DESC, Ord ASC, WID ASC")));
}

QFuture<std::vector<Store>> AppDatabase::stores()
{
    return _worker->run([](DbContext& c) { return stores(c); });
}

std::unique_ptr<QueryStream<std::vector<Store>>> AppDatabase::watchStores(QObject* receiver,
    std::function<void(const std::vector<Store>&)> onAnswer, std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<Store>>(
        _worker.get(), { kStocks }, receiver, [](DbContext& c) { return stores(c); }, std::move(onAnswer),
        std::move(onError));
}

std::optional<Store> AppDatabase::storeById(DbContext& c, qint64 wid)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT * FROM tblStocks WHERE WID = ?"), { wid });
    if (!row)
        return std::nullopt;
    return StocksTable::instance().read(*row);
}

QFuture<std::optional<Store>> AppDatabase::storeById(qint64 wid)
{
    return _worker->run([wid](DbContext& c) { return storeById(c, wid); });
}

QFuture<std::vector<Store>> AppDatabase::storesWith(std::optional<qint64> wid)
{
    return _worker->run([wid](DbContext& c) {
        std::vector<Store> list = stores(c);
        if (!wid)
            return list;
        for (const Store& s : list) {
            if (s.wid == *wid)
                return list;
        }
        if (auto extra = storeById(c, *wid))
            list.push_back(*extra);
        return list;
    });
}

QFuture<std::map<qint64, Store>> AppDatabase::storeMap()
{
    return _worker->run([](DbContext& c) {
        std::map<qint64, Store> map;
        for (Store& s : readStores(c.select(QStringLiteral("SELECT * FROM tblStocks"))))
            map.emplace(s.wid, std::move(s));
        return map;
    });
}

// ---- Writes

qint64 AppDatabase::saveStore(DbContext& c, StocksCompanion row)
{
    if (row.wid.hasValue()) {
        const qint64 wid = row.wid.value();
        row.wid = Field<qint64>::absent();
        row.updatedAt = QDateTime::currentDateTime();
        updateRows(c, row, QStringLiteral("WID = ?"), { wid });
        // Which store is main may have changed.
        if (row.isMain.isPresent() || row.isDelete.isPresent())
            _mainStoreId = 0;
        return wid;
    }
    const qint64 n
        = c.scalar(QStringLiteral("SELECT COUNT(*) AS n FROM tblStocks WHERE IsTransit = 0")).toInt();
    if (row.guid.isAbsent())
        row.guid = newGuid();
    if (row.wNo.isAbsent())
        row.wNo = QString::number(n + 1);
    if (row.ord.isAbsent())
        row.ord = n + 1;
    return insertRow(c, row);
}

QFuture<qint64> AppDatabase::saveStore(StocksCompanion row)
{
    return _worker->run([this, row = std::move(row)](DbContext& c) { return saveStore(c, row); });
}

QStringList AppDatabase::storeUses(DbContext& c, qint64 wid)
{
    static const std::pair<const char*, const char*> probes[] = {
        { "moves", "SELECT 1 FROM tblMatMoves WHERE IsDelete = 0 AND WID = ? LIMIT 1" },
        { "opening", "SELECT 1 FROM tblMatBalance WHERE WID = ? AND FBalance <> 0 LIMIT 1" },
        { "drafts", "SELECT 1 FROM tblTavloCount WHERE Wid = ? LIMIT 1" },
        { "pending",
            "SELECT 1 FROM tblMatTransfer WHERE IsDelete = 0 AND IsPending = 1 AND (Wid = ?1 OR Wid2 = ?1) "
            "LIMIT 1" },
    };
    QStringList uses;
    for (const auto& [key, sql] : probes) {
        if (c.selectFirst(QString::fromLatin1(sql), { wid }))
            uses << QString::fromLatin1(key);
    }
    return uses;
}

QFuture<QStringList> AppDatabase::storeUses(qint64 wid)
{
    return _worker->run([wid](DbContext& c) { return storeUses(c, wid); });
}

QFuture<bool> AppDatabase::deleteStore(qint64 wid)
{
    return _worker->run([this, wid](DbContext& c) {
        if (wid == mainStoreId(c))
            return false;
        if (!storeUses(c, wid).isEmpty())
            return false;
        c.execute(QStringLiteral("UPDATE tblStocks SET IsDelete = 1, UpdatedAt = ? WHERE WID = ?"),
            { QDateTime::currentDateTime(), wid }, { kStocks });
        c.execute(QStringLiteral("DELETE FROM tblMatBalance WHERE WID = ?"), { wid },
            { QStringLiteral("tblMatBalance") });
        return true;
    });
}

// ---- Stock on hand

double AppDatabase::stockOf(DbContext& c, qint64 mid)
{
    return c
        .scalar(
            QStringLiteral("SELECT SUM(Quant * Mode) AS q FROM tblMatMoves WHERE IsDelete = 0 AND MID = ?"),
            { mid })
        .toReal(0.0);
}

QFuture<double> AppDatabase::stockOf(qint64 mid)
{
    return _worker->run([mid](DbContext& c) { return stockOf(c, mid); });
}

double AppDatabase::stockOfIn(DbContext& c, qint64 mid, qint64 wid)
{
    return c
        .scalar(
            QStringLiteral(
                "SELECT COALESCE((SELECT SUM(FBalance) FROM tblMatBalance WHERE MID = ?1 AND WID = ?2), 0) "
                "+ COALESCE((SELECT SUM(Quant * Mode) FROM tblMatMoves "
                "WHERE IsDelete = 0 AND MID = ?1 AND WID = ?2), 0) AS q"),
            { mid, wid })
        .toReal(0.0);
}

QFuture<double> AppDatabase::stockOfIn(qint64 mid, qint64 wid)
{
    return _worker->run([mid, wid](DbContext& c) { return stockOfIn(c, mid, wid); });
}

QFuture<AppDatabase::StockLevels> AppDatabase::stockLevels()
{
    if (isClosed())
        return failedFuture<StockLevels>(std::make_exception_ptr(DatabaseClosedError()));
    if (!_watchingMoves) {
        _watchingMoves = true;
        if (!_noticeSubscription)
            _noticeSubscription
                = connect(_worker.get(), &DbWorker::tablesUpdated, this, &AppDatabase::onTablesUpdated);
    }
    if (_stockLevels)
        return QtFuture::makeReadyFuture(_stockLevels);
    const qint64 generation = _stockGeneration;
    return _worker
        ->run([](DbContext& c) {
            return sumsBy(c,
                QStringLiteral("SELECT MID AS k, COALESCE(SUM(Quant * Mode), 0) AS q FROM tblMatMoves "
                               "WHERE IsDelete = 0 GROUP BY MID"),
                {});
        })
        .then(this, [this, generation](StockMap map) {
            auto levels = std::make_shared<const StockMap>(std::move(map));
            if (_stockGeneration == generation && _watchingMoves)
                _stockLevels = levels;
            return StockLevels(levels);
        });
}

AppDatabase::StockMap AppDatabase::stockLevelsIn(DbContext& c, qint64 wid)
{
    return sumsBy(c,
        QStringLiteral("SELECT k, COALESCE(SUM(q), 0) AS q FROM ("
                       "SELECT MID AS k, FBalance AS q FROM tblMatBalance WHERE WID = ?1 "
                       "UNION ALL SELECT MID AS k, Quant * Mode AS q FROM tblMatMoves "
                       "WHERE IsDelete = 0 AND WID = ?1) GROUP BY k"),
        { wid });
}

QFuture<AppDatabase::StockMap> AppDatabase::stockLevelsIn(qint64 wid)
{
    return _worker->run([wid](DbContext& c) { return stockLevelsIn(c, wid); });
}

AppDatabase::StockMap AppDatabase::itemStockByStore(DbContext& c, qint64 mid)
{
    return sumsBy(c,
        QStringLiteral("SELECT k, COALESCE(SUM(q), 0) AS q FROM ("
                       "SELECT WID AS k, FBalance AS q FROM tblMatBalance WHERE MID = ?1 "
                       "UNION ALL SELECT WID AS k, Quant * Mode AS q FROM tblMatMoves "
                       "WHERE IsDelete = 0 AND MID = ?1 AND WID IS NOT NULL) GROUP BY k"),
        { mid });
}

QFuture<AppDatabase::StockMap> AppDatabase::itemStockByStore(qint64 mid)
{
    return _worker->run([mid](DbContext& c) { return itemStockByStore(c, mid); });
}

} // namespace tavlo::db
