// Stores and stock on hand per store.
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/sql_cursor.h"
#include "tavlo/db/stock/move_sums.h"
#include "tavlo/db/stock/stock.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavlo::db::stock {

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

// `sql` answers the key as its first column and the sum as its second. Stepped through rather
// than read whole: the rows of every item need not be held beside the map made from them.
StockMap sumsBy(DbContext& c, const QString& sql, const SqlArgs& args)
{
    StockMap result;
    c.each(sql, args,
        [&result](const SqlCursor& row) { result.insert(row.value(0).toInt(), row.value(1).toReal(0.0)); });
    return result;
}

// Calls `read` with "(?k), ..." and its values for each slice of `mids`, the values numbered after
// `first`'s, which every slice's values begin with: a statement a slice instead of one an item, of
// a size SQLite's limit on bound values never meets.
void forEachSliceOfItems(const std::vector<qint64>& mids, const SqlArgs& first,
    const std::function<void(const QString& ids, const SqlArgs& args)>& read)
{
    constexpr size_t kSlice = 500;
    for (size_t start = 0; start < mids.size(); start += kSlice) {
        const size_t end = std::min(mids.size(), start + kSlice);
        SqlArgs args = first;
        QStringList rows;
        for (size_t i = start; i < end; ++i) {
            args.emplace_back(mids[i]);
            rows << QStringLiteral("(?%1)").arg(args.size());
        }
        read(rows.join(QStringLiteral(", ")), args);
    }
}

// The main store's WID as this connection knows it, 0 until known.
struct MainStoreCache {
    qint64 wid = 0;
};

} // namespace

// ---- The main store

qint64 ensureMainStore(DbContext& c)
{
    const SqlValue found = c.scalar(QStringLiteral(
        "SELECT WID FROM tblStocks WHERE IsMain = 1 AND IsDelete = 0 ORDER BY WID ASC LIMIT 1"));
    if (!found.isNull()) {
        c.local<MainStoreCache>().wid = found.toInt();
        return found.toInt();
    }
    const qint64 wid = c.insert(
        QStringLiteral("INSERT INTO tblStocks (GUID, WNo, ANa, ENa, IsMain) VALUES (?, ?, ?, ?, ?)"),
        { newGuid(), QStringLiteral("1"), QStringLiteral("المستودع الرئيسي"), QStringLiteral("Main store"),
            1 },
        { kStocks });
    // A store made inside a transaction may still be rolled back: remember it only once it is final.
    c.local<MainStoreCache>().wid = c.inTransaction() ? 0 : wid;
    return wid;
}

qint64 mainStoreId(DbContext& c)
{
    const qint64 cached = c.local<MainStoreCache>().wid;
    return cached > 0 ? cached : ensureMainStore(c);
}

// ---- Store lists and lookups

std::vector<Store> stores(DbContext& c)
{
    return readStores(c.select(QStringLiteral("SELECT * FROM tblStocks WHERE IsDelete = 0 AND IsTransit = 0 "
                                              "ORDER BY IsMain DESC, Ord ASC, WID ASC")));
}

qint64 documentStore(DbContext& c, qint64 returnStore, qint64 bySide)
{
    const std::vector<Store> live = stores(c);
    const auto listed = [&](qint64 wid) {
        return wid > 0
            && std::any_of(live.begin(), live.end(), [wid](const Store& s) { return s.wid == wid; });
    };
    if (listed(returnStore))
        return returnStore;
    if (listed(bySide))
        return bySide;
    return mainStoreId(c);
}

std::optional<Store> storeById(DbContext& c, qint64 wid)
{
    const auto row = c.selectFirst(QStringLiteral("SELECT * FROM tblStocks WHERE WID = ?"), { wid });
    if (!row)
        return std::nullopt;
    return StocksTable::instance().read(*row);
}

std::vector<Store> storesWith(DbContext& c, std::optional<qint64> wid)
{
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
}

std::map<qint64, Store> storeMap(DbContext& c)
{
    std::map<qint64, Store> map;
    for (Store& s : readStores(c.select(QStringLiteral("SELECT * FROM tblStocks"))))
        map.emplace(s.wid, std::move(s));
    return map;
}

// ---- Writes

qint64 saveStore(DbContext& c, StocksCompanion row)
{
    if (row.wid.hasValue()) {
        const qint64 wid = row.wid.value();
        row.wid = Field<qint64>::absent();
        row.updatedAt = QDateTime::currentDateTime();
        updateRows(c, row, QStringLiteral("WID = ?"), { wid });
        // Which store is main may have changed.
        if (row.isMain.isPresent() || row.isDelete.isPresent())
            c.local<MainStoreCache>().wid = 0;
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

QStringList storeUses(DbContext& c, qint64 wid)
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

bool deleteStore(DbContext& c, qint64 wid)
{
    if (wid == mainStoreId(c))
        return false;
    if (!storeUses(c, wid).isEmpty())
        return false;
    c.execute(QStringLiteral("UPDATE tblStocks SET IsDelete = 1, UpdatedAt = ? WHERE WID = ?"),
        { QDateTime::currentDateTime(), wid }, { kStocks });
    c.execute(QStringLiteral("DELETE FROM tblMatBalance WHERE WID = ?"), { wid },
        { QStringLiteral("tblMatBalance") });
    return true;
}

// ---- Stock on hand

double stockOf(DbContext& c, qint64 mid)
{
    return c
        .scalar(
            QStringLiteral("SELECT SUM(Quant * Mode) AS q FROM tblMatMoves WHERE IsDelete = 0 AND MID = ?"),
            { mid })
        .toReal(0.0);
}

double stockOfIn(DbContext& c, qint64 mid, qint64 wid)
{
    // A move without a sign adds nothing: leaving it out lets the sum be read from the FIFO index
    // alone, where through the (MID, WID) index each move costs a table lookup (a sale's check
    // sums twenty items of a year's moves).
    return c
        .scalar(
            QStringLiteral(
                "SELECT COALESCE((SELECT SUM(FBalance) FROM tblMatBalance WHERE MID = ?1 AND WID = ?2), 0) "
                "+ COALESCE((SELECT SUM(Quant * Mode) FROM tblMatMoves "
                "WHERE MID = ?1 AND IsDelete = 0 AND Mode <> 0 AND WID = ?2), 0) AS q"),
            { mid, wid })
        .toReal(0.0);
}

StockMap stockLevels(DbContext& c)
{
    StockMap levels;
    for (const auto& [mid, sum] : scanMoveSums(c))
        levels.insert(levels.cend(), mid, sum);
    return levels;
}

StockSums stockSumsOf(DbContext& c, const QSet<qint64>& mids)
{
    // From the kept sums, which a sale's notice reads right after its commit. An item not kept is
    // summed from the FIFO index, which holds every live move that counts (Mode <> 0) with its
    // quantity, one statement a slice of items. An item in stockLevels' answer is one with a live
    // move at all: one without a move that counts is asked whether it has a live move, which the
    // (MID, WID) index answers only through the table; few items come to that.
    const std::vector<qint64> all(mids.cbegin(), mids.cend());
    StockSums sums;
    sums.reserve(all.size());
    std::vector<qint64> unsummed;
    std::vector<qint64> unkept;
    const std::vector<std::optional<KeptMoveSum>> kept = keptMoveSums(c, all);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!kept[i])
            unkept.push_back(all[i]);
        else if (kept[i]->counted == 0)
            unsummed.push_back(all[i]);
        else
            sums.emplace_back(all[i], kept[i]->sum);
    }
    forEachSliceOfItems(unkept, {}, [&](const QString& ids, const SqlArgs& args) {
        c.each(QStringLiteral("WITH ids(mid) AS (VALUES %1) SELECT mid, (SELECT SUM(Quant * Mode) FROM "
                              "tblMatMoves WHERE MID = ids.mid AND IsDelete = 0 AND Mode <> 0) AS q FROM ids")
                   .arg(ids),
            args, [&](const SqlCursor& row) {
                if (row.isNull(1))
                    unsummed.push_back(row.value(0).toInt());
                else
                    sums.emplace_back(row.value(0).toInt(), row.value(1).toReal(0.0));
            });
    });
    QSet<qint64> live;
    forEachSliceOfItems(unsummed, {}, [&](const QString& ids, const SqlArgs& args) {
        c.each(QStringLiteral("WITH ids(mid) AS (VALUES %1) SELECT mid FROM ids WHERE EXISTS (SELECT 1 FROM "
                              "tblMatMoves WHERE MID = ids.mid AND IsDelete = 0)")
                   .arg(ids),
            args, [&live](const SqlCursor& row) { live.insert(row.value(0).toInt()); });
    });
    for (const qint64 mid : unsummed) {
        if (live.contains(mid))
            sums.emplace_back(mid, 0.0);
        else
            sums.emplace_back(mid, std::nullopt);
    }
    return sums;
}

std::vector<double> stockOfEachIn(DbContext& c, const std::vector<qint64>& mids, qint64 wid)
{
    // stockOfIn's sum, one statement a slice of items: the editor's Save checks all its items at
    // once. The moves' part comes from the kept sums where they are kept.
    const std::vector<std::optional<double>> kept = keptMoveSumsIn(c, mids, wid);
    std::vector<qint64> openings;
    std::vector<qint64> unkept;
    for (size_t i = 0; i < mids.size(); ++i)
        (kept[i] ? openings : unkept).push_back(mids[i]);
    QHash<qint64, double> found;
    found.reserve(qsizetype(mids.size()));
    forEachSliceOfItems(unkept, { wid }, [&](const QString& ids, const SqlArgs& args) {
        c.each(QStringLiteral(
                   "WITH ids(mid) AS (VALUES %1) SELECT mid, "
                   "COALESCE((SELECT SUM(FBalance) FROM tblMatBalance WHERE MID = ids.mid AND WID = ?1), 0) "
                   "+ COALESCE((SELECT SUM(Quant * Mode) FROM tblMatMoves "
                   "WHERE MID = ids.mid AND IsDelete = 0 AND Mode <> 0 AND WID = ?1), 0) AS q FROM ids")
                   .arg(ids),
            args,
            [&found](const SqlCursor& row) { found.insert(row.value(0).toInt(), row.value(1).toReal(0.0)); });
    });
    QHash<qint64, double> opening;
    forEachSliceOfItems(openings, { wid }, [&](const QString& ids, const SqlArgs& args) {
        c.each(QStringLiteral("WITH ids(mid) AS (VALUES %1) SELECT mid, COALESCE((SELECT SUM(FBalance) FROM "
                              "tblMatBalance WHERE MID = ids.mid AND WID = ?1), 0) AS q FROM ids")
                   .arg(ids),
            args, [&opening](const SqlCursor& row) {
                opening.insert(row.value(0).toInt(), row.value(1).toReal(0.0));
            });
    });
    std::vector<double> levels;
    levels.reserve(mids.size());
    for (size_t i = 0; i < mids.size(); ++i)
        levels.push_back(kept[i] ? opening.value(mids[i], 0.0) + *kept[i] : found.value(mids[i], 0.0));
    return levels;
}

void applyStockSums(StockMap& levels, const StockSums& sums)
{
    for (const auto& [mid, sum] : sums) {
        if (sum)
            levels.insert(mid, *sum);
        else
            levels.remove(mid);
    }
}

StockMap stockLevelsIn(DbContext& c, qint64 wid)
{
    return sumsBy(c,
        QStringLiteral("SELECT k, COALESCE(SUM(q), 0) AS q FROM ("
                       "SELECT MID AS k, FBalance AS q FROM tblMatBalance WHERE WID = ?1 "
                       "UNION ALL SELECT MID AS k, Quant * Mode AS q FROM tblMatMoves "
                       "WHERE IsDelete = 0 AND WID = ?1) GROUP BY k"),
        { wid });
}

StockMap itemStockByStore(DbContext& c, qint64 mid)
{
    return sumsBy(c,
        QStringLiteral("SELECT k, COALESCE(SUM(q), 0) AS q FROM ("
                       "SELECT WID AS k, FBalance AS q FROM tblMatBalance WHERE MID = ?1 "
                       "UNION ALL SELECT WID AS k, Quant * Mode AS q FROM tblMatMoves "
                       "WHERE IsDelete = 0 AND MID = ?1 AND WID IS NOT NULL) GROUP BY k"),
        { mid });
}

} // namespace tavlo::db::stock
