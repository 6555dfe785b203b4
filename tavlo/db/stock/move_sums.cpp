#include "tavlo/db/stock/move_sums.h"

#include "tavlo/core/exact_sum.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/sql_cursor.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavlo::db::stock {

namespace {

// More items than this are not kept: the one asked longest ago goes first.
constexpr size_t kMostKept = 20000;
constexpr size_t kSlice = 500;

struct KeptItem {
    qint64 counted = 0;
    ExactSum all;
    std::vector<std::pair<qint64, ExactSum>> stores;
    std::list<qint64>::iterator use; // its place in the order of use

    ExactSum& store(qint64 wid)
    {
        for (auto& [w, sum] : stores) {
            if (w == wid)
                return sum;
        }
        stores.emplace_back(wid, ExactSum());
        return stores.back().second;
    }

    // One move that counts, taken in (`sign` 1) or out (-1).
    void take(std::optional<qint64> wid, std::optional<double> product, int sign)
    {
        counted += sign;
        if (!product)
            return;
        const double value = sign > 0 ? *product : -*product;
        all.add(value);
        if (wid)
            store(*wid).add(value);
    }

    bool known() const
    {
        return all.known()
            && std::all_of(stores.begin(), stores.end(), [](const auto& s) { return s.second.known(); });
    }
};

// What the kept sums were read under: another connection's commit moves the data version, a
// change of the schema (a table made again drops the triggers with it) the schema version, and a
// statement that failed may have taken back moves the triggers had already passed on.
struct KeptMoveSums {
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    quint64 failures = 0;
    std::unordered_map<qint64, KeptItem> items;
    std::list<qint64> used; // the items kept, the one asked longest ago first

    void clear()
    {
        items.clear();
        used.clear();
    }

    // Takes in `item` for `mid`, as the latest asked or, `oldest`, as the first to go.
    void keep(qint64 mid, KeptItem&& item, bool oldest = false)
    {
        item.use = used.insert(oldest ? used.begin() : used.end(), mid);
        items.emplace(mid, std::move(item));
    }

    void touch(KeptItem& item) { used.splice(used.end(), used, item.use); }

    // Lets go of the items asked longest ago until `room` more fit.
    void makeRoom(size_t room)
    {
        while (!used.empty() && items.size() + room > kMostKept) {
            items.erase(used.front());
            used.pop_front();
        }
    }
};

const char* const kTriggers[] = { "TavloMoveSumsInsert", "TavloMoveSumsUpdate", "TavloMoveSumsDelete" };

// tavlo_note_move(MID, WID, counts, Quant * Mode, sign), from the triggers: a kept item's sums
// follow the row. Items not kept are read whole when next asked.
void noteMove(sqlite3_context* call, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_int(values[2]) == 0)
        return;
    auto* c = static_cast<DbContext*>(sqlite3_user_data(call));
    try {
        auto& items = c->local<KeptMoveSums>().items;
        const auto found = items.find(sqlite3_value_int64(values[0]));
        if (found == items.end())
            return;
        const auto wid = sqlite3_value_type(values[1]) == SQLITE_NULL
            ? std::nullopt
            : std::optional<qint64>(sqlite3_value_int64(values[1]));
        const auto product = sqlite3_value_type(values[3]) == SQLITE_NULL
            ? std::nullopt
            : std::optional<double>(sqlite3_value_double(values[3]));
        found->second.take(wid, product, sqlite3_value_int(values[4]) < 0 ? -1 : 1);
    } catch (...) {
        sqlite3_result_error_nomem(call);
    }
}

// The kept sums while they still hold, emptied when they may not; null when the triggers are not
// set on this connection.
KeptMoveSums* usable(DbContext& c)
{
    QStringList marks;
    SqlArgs names;
    for (const char* name : kTriggers) {
        marks << QStringLiteral("?");
        names.emplace_back(QString::fromLatin1(name));
    }
    const std::optional<SqlRow> state = c.selectFirst(
        QStringLiteral(
            "SELECT (SELECT data_version FROM pragma_data_version), (SELECT schema_version FROM "
            "pragma_schema_version), (SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' "
            "AND name IN (%1))")
            .arg(marks.join(QLatin1Char(','))),
        names);
    if (!state || state->at(2).toInt(0) != qint64(std::size(kTriggers)))
        return nullptr;
    KeptMoveSums& kept = c.local<KeptMoveSums>();
    const qint64 data = state->at(0).toInt(0);
    const qint64 schema = state->at(1).toInt(0);
    if (kept.dataVersion != data || kept.schemaVersion != schema || kept.failures != c.failedStatements()) {
        kept.clear();
        kept.dataVersion = data;
        kept.schemaVersion = schema;
        kept.failures = c.failedStatements();
    }
    return &kept;
}

// The kept sums with every item of `mids` that can be kept read in; null when none can be.
KeptMoveSums* withItems(DbContext& c, const std::vector<qint64>& mids)
{
    if (mids.size() > kMostKept)
        return nullptr;
    KeptMoveSums* kept = usable(c);
    if (!kept)
        return nullptr;
    // Those asked now are the latest used, so making room lets go of none of them.
    std::vector<qint64> missing;
    std::unordered_set<qint64> seen;
    for (const qint64 mid : mids) {
        if (const auto found = kept->items.find(mid); found != kept->items.end())
            kept->touch(found->second);
        else if (seen.insert(mid).second)
            missing.push_back(mid);
    }
    if (missing.empty())
        return kept;
    kept->makeRoom(missing.size());
    // Read whole once, through the index of the moves that count, summed per store inside SQLite
    // (a row a move handed out costs more than the sum); taken in only when every slice was read.
    std::unordered_map<qint64, KeptItem> read;
    for (const qint64 mid : missing)
        read.emplace(mid, KeptItem());
    for (size_t start = 0; start < missing.size(); start += kSlice) {
        const size_t end = std::min(missing.size(), start + kSlice);
        SqlArgs args;
        QStringList rows;
        for (size_t i = start; i < end; ++i) {
            args.emplace_back(missing[i]);
            rows << QStringLiteral("(?%1)").arg(args.size());
        }
        c.each(QStringLiteral(
                   "WITH ids(mid) AS (VALUES %1) SELECT m.MID, m.WID, COUNT(*), SUM(m.Quant * m.Mode) "
                   "FROM ids JOIN tblMatMoves m ON m.MID = ids.mid WHERE m.IsDelete = 0 AND m.Mode <> 0 "
                   "GROUP BY m.MID, m.WID")
                   .arg(rows.join(QStringLiteral(", "))),
            args, [&read](const SqlCursor& row) {
                KeptItem& item = read[row.integer(0)];
                item.counted += row.integer(2);
                if (row.isNull(3))
                    return;
                item.all.add(row.real(3));
                if (!row.isNull(1))
                    item.store(row.integer(1)).add(row.real(3));
            });
    }
    // In the order asked, the first of them to go first.
    for (const qint64 mid : missing) {
        KeptItem& item = read[mid];
        if (item.known())
            kept->keep(mid, std::move(item));
    }
    return kept;
}

// Takes in what a pass over every move read, where nothing is kept yet, those with the most moves
// first, as the first to go once items are asked.
void keepScanned(KeptMoveSums& kept, std::vector<std::pair<qint64, KeptItem>>& read)
{
    std::vector<size_t> order;
    order.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // Moves without an item (0) are no item's to keep.
        if (read[i].first != 0 && read[i].second.known() && !kept.items.count(read[i].first))
            order.push_back(i);
    }
    const size_t room = kMostKept - std::min(kMostKept, kept.items.size());
    const auto more = [&](size_t a, size_t b) { return read[a].second.counted > read[b].second.counted; };
    if (order.size() > room) {
        std::nth_element(order.begin(), order.begin() + qsizetype(room), order.end(), more);
        order.resize(room);
    }
    std::sort(order.begin(), order.end(), more);
    for (const size_t i : order)
        kept.keep(read[i].first, std::move(read[i].second), true);
}

} // namespace

void keepMoveSums(DbContext& c)
{
    // The function may be called from no trigger or view of a file's own schema.
    if (sqlite3_create_function_v2(c.handle(), "tavlo_note_move", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY, &c,
            noteMove, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw SqliteError(sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())),
            QStringLiteral("tavlo_note_move"));
    const auto note = [](const char* row, int sign) {
        return QStringLiteral("SELECT tavlo_note_move(%1.MID, %1.WID, %1.IsDelete = 0 AND %1.Mode <> 0, "
                              "%1.Quant * %1.Mode, %2);")
            .arg(QLatin1String(row))
            .arg(sign);
    };
    c.executeScript(
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.tblMatMoves "
                       "BEGIN %4 END;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS %2 AFTER UPDATE OF MID, WID, Quant, Mode, "
                       "IsDelete ON main.tblMatMoves BEGIN %5 %4 END;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS %3 AFTER DELETE ON main.tblMatMoves "
                       "BEGIN %5 END;")
            .arg(QLatin1String(kTriggers[0]), QLatin1String(kTriggers[1]), QLatin1String(kTriggers[2]),
                note("NEW", 1), note("OLD", -1)));
}

std::vector<std::optional<KeptMoveSum>> keptMoveSums(DbContext& c, const std::vector<qint64>& mids)
{
    std::vector<std::optional<KeptMoveSum>> sums(mids.size());
    const KeptMoveSums* kept = withItems(c, mids);
    if (!kept)
        return sums;
    for (size_t i = 0; i < mids.size(); ++i) {
        if (const auto found = kept->items.find(mids[i]); found != kept->items.end())
            sums[i] = KeptMoveSum { found->second.counted, found->second.all.value() };
    }
    return sums;
}

std::vector<std::pair<qint64, double>> scanMoveSums(DbContext& c)
{
    // The versions are taken before the pass: a commit of another connection in between then
    // shows as one after what was read, and drops it.
    KeptMoveSums* kept = usable(c);
    std::vector<std::pair<qint64, KeptItem>> read;
    std::vector<std::pair<qint64, double>> levels;
    double plain = 0; // the item's sum where a value is not finite
    // A plain scan: through the (MID, WID) index each move costs a table lookup, many times slower.
    c.each(
        QStringLiteral("SELECT MID, WID, SUM(Mode <> 0), SUM(CASE WHEN Mode <> 0 THEN Quant * Mode END) "
                       "FROM tblMatMoves NOT INDEXED WHERE IsDelete = 0 GROUP BY MID, WID ORDER BY MID, WID"),
        {}, [&](const SqlCursor& row) {
            const qint64 mid = row.value(0).toInt();
            if (read.empty() || read.back().first != mid || row.isNull(0)) {
                read.emplace_back(mid, KeptItem());
                levels.emplace_back(mid, 0.0);
                plain = 0;
            }
            KeptItem& item = read.back().second;
            item.counted += row.integer(2);
            if (!row.isNull(3)) {
                item.all.add(row.real(3));
                if (!row.isNull(1))
                    item.store(row.integer(1)).add(row.real(3));
                plain += row.real(3);
            }
            levels.back().second = item.all.known() ? item.all.value() : plain;
        });
    if (kept)
        keepScanned(*kept, read);
    return levels;
}

std::vector<std::optional<double>> keptMoveSumsIn(DbContext& c, const std::vector<qint64>& mids, qint64 wid)
{
    std::vector<std::optional<double>> sums(mids.size());
    const KeptMoveSums* kept = withItems(c, mids);
    if (!kept)
        return sums;
    for (size_t i = 0; i < mids.size(); ++i) {
        const auto found = kept->items.find(mids[i]);
        if (found == kept->items.end())
            continue;
        sums[i] = 0.0;
        for (const auto& [w, sum] : found->second.stores) {
            if (w == wid)
                sums[i] = sum.value();
        }
    }
    return sums;
}

} // namespace tavlo::db::stock
