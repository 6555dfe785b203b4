#include "tavlo/db/stock/move_sums.h"

#include "tavlo/core/exact_sum.h"
#include "tavlo/db/app_error.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/sql_cursor.h"

#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavlo::db::stock {

namespace {

// More items than this are not kept: the one asked longest ago goes first.
constexpr size_t kMostKept = 20000;
constexpr size_t kSlice = 500;
// An item with fewer moves that count is read from them as fast as its sums from the file: only
// those with more are kept there.
constexpr qint64 kFewestInFile = 64;
// Besides the items a transaction's moves touched, the most of those read whole that its commit
// writes to the file: a pass that read a shop's every item leaves them to the next commits a few
// at a time.
constexpr size_t kMostLeftPerCommit = 256;

struct KeptItem {
    qint64 counted = 0;
    ExactSum all;
    std::vector<std::pair<qint64, ExactSum>> stores;
    ExactSum unstored; // the moves without a store
    std::list<qint64>::iterator use; // its place in the order of use
    bool unsaved = false; // the file's sums are not these
    bool fresh = false; // read from the file inside the open write transaction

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
        add(wid, value);
    }

    void add(std::optional<qint64> wid, double value)
    {
        all.add(value);
        (wid ? store(*wid) : unstored).add(value);
    }

    bool known() const
    {
        return all.known() && unstored.known()
            && std::all_of(stores.begin(), stores.end(), [](const auto& s) { return s.second.known(); });
    }
};

QString sumNumber(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The file's text of an item's sums: "1", then for each store and the moves without one its WID
// ("-" for none), the number of parts and the parts, all parted by "|".
QString sumsText(const KeptItem& item)
{
    QStringList fields { QStringLiteral("1") };
    const auto bucket = [&](const QString& wid, const ExactSum& sum) {
        fields << wid << QString::number(sum.parts().size());
        for (const double part : sum.parts())
            fields << sumNumber(part);
    };
    for (const auto& [wid, sum] : item.stores)
        bucket(QString::number(wid), sum);
    if (!item.unstored.parts().empty())
        bucket(QStringLiteral("-"), item.unstored);
    return fields.join(QLatin1Char('|'));
}

// None when the text is not one this program wrote.
std::optional<KeptItem> sumsFromText(qint64 counted, QStringView text)
{
    const QList<QStringView> fields = text.split(QLatin1Char('|'));
    if (fields.isEmpty() || fields.front() != QLatin1String("1") || counted < 0)
        return std::nullopt;
    KeptItem item;
    item.counted = counted;
    std::unordered_set<qint64> seen;
    bool unstoredSeen = false;
    qsizetype at = 1;
    while (at < fields.size()) {
        if (at + 1 >= fields.size())
            return std::nullopt;
        std::optional<qint64> wid;
        if (fields[at] == QLatin1String("-")) {
            if (std::exchange(unstoredSeen, true))
                return std::nullopt;
        } else {
            bool ok = false;
            wid = fields[at].toLongLong(&ok);
            if (!ok || !seen.insert(*wid).second)
                return std::nullopt;
        }
        bool ok = false;
        const qint64 parts = fields[at + 1].toLongLong(&ok);
        if (!ok || parts < 0 || parts > fields.size() - at - 2)
            return std::nullopt;
        if (wid)
            item.store(*wid);
        for (qint64 i = 0; i < parts; ++i) {
            const double part = fields[at + 2 + qsizetype(i)].toDouble(&ok);
            if (!ok || !std::isfinite(part))
                return std::nullopt;
            item.add(wid, part);
        }
        at += 2 + qsizetype(parts);
    }
    if (!item.known())
        return std::nullopt;
    return item;
}

// What the kept sums were read under: another connection's commit moves the data version, a
// change of the schema (a table made again drops the triggers with it) the schema version, and a
// statement that failed may have taken back moves the triggers had already passed on.
struct KeptMoveSums {
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    quint64 failures = 0;
    std::unordered_map<qint64, KeptItem> items;
    std::list<qint64> used; // the items kept, the one asked longest ago first
    std::vector<qint64> touched; // unsaved by moves written since the last commit
    std::deque<qint64> left; // unsaved as read whole, the first read first
    std::vector<qint64> fresh; // the items read from the file inside the open write transaction

    void clear()
    {
        items.clear();
        used.clear();
        touched.clear();
        left.clear();
        fresh.clear();
    }

    // Empties all but the items read from the file inside the open write transaction, which no
    // other connection can have written since, with what their moves since did to them.
    void clearAllButFresh()
    {
        std::vector<std::pair<qint64, KeptItem>> keep;
        for (const qint64 mid : fresh) {
            if (auto found = items.find(mid); found != items.end() && found->second.fresh)
                keep.emplace_back(mid, std::move(found->second));
        }
        clear();
        for (auto& [mid, item] : keep) {
            const bool unsaved = std::exchange(item.unsaved, false);
            fresh.push_back(mid);
            this->keep(mid, std::move(item));
            if (unsaved)
                unsave(mid, items.at(mid), true);
        }
    }

    // The transaction's end: what was read inside it is as any other item kept.
    void endFresh()
    {
        for (const qint64 mid : fresh) {
            if (auto found = items.find(mid); found != items.end())
                found->second.fresh = false;
        }
        fresh.clear();
    }

    // Marks a kept item's sums as the file's no longer (or not yet).
    void unsave(qint64 mid, KeptItem& item, bool byMove)
    {
        if (item.unsaved)
            return;
        item.unsaved = true;
        if (byMove)
            touched.push_back(mid);
        else
            left.push_back(mid);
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

const char* const kTriggers[] = { "TavloMoveSumsInsert", "TavloMoveSumsUpdate", "TavloMoveSumsDelete",
    "TavloMoveSumsReadInsert", "TavloMoveSumsReadUpdate", "TavloMoveSumsReadDelete" };

// tavlo_read_move_sums(MID, Counted, Sums), from the triggers before a write of a move, with the
// file's row of its item, which the file's own trigger takes away after the write: the item is kept
// from it, so that the move is added to it and its sums go back to the file at the commit. What was
// kept of it before may be from before another connection's commit; the row cannot, inside a write
// transaction, where no other connection writes before the commit.
void readMoveSums(sqlite3_context* call, int, sqlite3_value** values)
{
    auto* c = static_cast<DbContext*>(sqlite3_user_data(call));
    if (sqlite3_get_autocommit(c->handle()) || sqlite3_value_type(values[0]) != SQLITE_INTEGER
        || sqlite3_value_type(values[1]) != SQLITE_INTEGER || sqlite3_value_type(values[2]) != SQLITE_TEXT)
        return;
    try {
        auto& kept = c->local<KeptMoveSums>();
        const qint64 mid = sqlite3_value_int64(values[0]);
        const auto found = kept.items.find(mid);
        if (found != kept.items.end() && found->second.fresh)
            return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[2]));
        std::optional<KeptItem> item = sumsFromText(
            sqlite3_value_int64(values[1]), QString::fromUtf8(text, sqlite3_value_bytes(values[2])));
        if (!item)
            return;
        item->fresh = true;
        kept.fresh.push_back(mid);
        if (found != kept.items.end()) {
            item->use = found->second.use;
            item->unsaved = found->second.unsaved;
            found->second = std::move(*item);
            return;
        }
        kept.makeRoom(1);
        kept.keep(mid, std::move(*item));
    } catch (...) {
        sqlite3_result_error_nomem(call);
    }
}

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
        c->local<KeptMoveSums>().unsave(found->first, found->second, true);
    } catch (...) {
        sqlite3_result_error_nomem(call);
    }
}

// The kept sums while they still hold, emptied when they may not; null when the triggers are not
// set on this connection. `armed`: the file's triggers were just seen to, after a change.
KeptMoveSums* usable(DbContext& c, bool armed = false)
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
    const bool moved = kept.dataVersion != data || kept.schemaVersion != schema;
    if (moved || kept.failures != c.failedStatements()) {
        if (kept.failures == c.failedStatements())
            kept.clearAllButFresh();
        else
            kept.clear();
        // Another hand may have dropped the file's triggers, and what they kept with them.
        if (moved && !armed) {
            schema_setup::armMoveSums(c);
            return usable(c, true);
        }
        kept.dataVersion = data;
        kept.schemaVersion = schema;
        kept.failures = c.failedStatements();
    }
    return &kept;
}

// The sums the file keeps of `mids` where they are this program's, in `into`.
void readFromFile(DbContext& c, const std::vector<qint64>& mids, std::unordered_map<qint64, KeptItem>& into)
{
    for (size_t start = 0; start < mids.size(); start += kSlice) {
        const size_t end = std::min(mids.size(), start + kSlice);
        SqlArgs args;
        QStringList marks;
        for (size_t i = start; i < end; ++i) {
            args.emplace_back(mids[i]);
            marks << QStringLiteral("?%1").arg(args.size());
        }
        c.each(QStringLiteral("SELECT MID, Counted, Sums FROM TavloMoveSum WHERE MID IN (%1)")
                   .arg(marks.join(QLatin1Char(','))),
            args, [&into](const SqlCursor& row) {
                if (!row.isInteger(0) || !row.isInteger(1))
                    return;
                if (auto item = sumsFromText(row.integer(1), row.value(2).toText()))
                    into.emplace(row.integer(0), std::move(*item));
            });
    }
}

// Before each commit: the sums of the items its moves touched, and a few of those read whole, go
// to the file, where the triggers took them away (or there were none).
void saveKept(DbContext& c)
{
    {
        KeptMoveSums& pending = c.local<KeptMoveSums>();
        if (pending.touched.empty() && pending.left.empty()) {
            pending.endFresh();
            return;
        }
    }
    KeptMoveSums* kept = usable(c);
    if (!kept) {
        c.local<KeptMoveSums>().clear();
        return;
    }
    kept->endFresh();
    std::vector<qint64> mids;
    mids.swap(kept->touched);
    for (size_t n = 0; n < kMostLeftPerCommit && !kept->left.empty(); ++n) {
        mids.push_back(kept->left.front());
        kept->left.pop_front();
    }
    std::vector<std::pair<qint64, QString>> rows;
    std::vector<std::pair<qint64, qint64>> counted;
    for (const qint64 mid : mids) {
        const auto found = kept->items.find(mid);
        if (found == kept->items.end() || !found->second.unsaved)
            continue;
        KeptItem& item = found->second;
        item.unsaved = false;
        if (item.counted >= kFewestInFile && item.known()) {
            rows.emplace_back(mid, sumsText(item));
            counted.emplace_back(mid, item.counted);
        }
    }
    // One statement an item, as the FIFO tails are written.
    for (size_t i = 0; i < rows.size(); ++i) {
        c.execute(QStringLiteral("INSERT OR REPLACE INTO TavloMoveSum (MID, Counted, Sums) VALUES (?, ?, ?)"),
            { rows[i].first, counted[i].second, rows[i].second });
    }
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
    // What the file keeps, then the rest read whole once, through the index of the moves that count, summed
    // per store inside SQLite (a row a move handed out costs more than the sum); taken in only when every
    // slice was read.
    std::unordered_map<qint64, KeptItem> stored;
    readFromFile(c, missing, stored);
    std::vector<qint64> unstored;
    for (const qint64 mid : missing) {
        if (!stored.count(mid))
            unstored.push_back(mid);
    }
    std::unordered_map<qint64, KeptItem> read;
    for (const qint64 mid : unstored)
        read.emplace(mid, KeptItem());
    for (size_t start = 0; start < unstored.size(); start += kSlice) {
        const size_t end = std::min(unstored.size(), start + kSlice);
        SqlArgs args;
        QStringList rows;
        for (size_t i = start; i < end; ++i) {
            args.emplace_back(unstored[i]);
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
                item.add(row.isNull(1) ? std::nullopt : std::optional<qint64>(row.integer(1)), row.real(3));
            });
    }
    // In the order asked, the first of them to go first.
    for (const qint64 mid : missing) {
        if (const auto found = stored.find(mid); found != stored.end()) {
            kept->keep(mid, std::move(found->second));
            continue;
        }
        KeptItem& item = read[mid];
        if (!item.known())
            continue;
        const bool many = item.counted >= kFewestInFile;
        kept->keep(mid, std::move(item));
        if (many)
            kept->unsave(mid, kept->items.at(mid), false);
    }
    return kept;
}

// One item's moves as a pass over every move sums them, in plain numbers: its first store's sum,
// the others' apart (few items have moves in more than one).
struct ScannedItem {
    bool live = false; // a live move at all
    bool stored = false;
    bool unstored = false; // moves without a store
    bool moreStores = false;
    qint64 counted = 0;
    qint64 wid = 0;
    double inStore = 0;
    double outOfStore = 0;
};

using OtherStores = std::unordered_map<qint64, std::vector<std::pair<qint64, double>>>;

// Each store's sum of `s` in turn, as a read of the item's moves takes them.
template <typename Take>
void eachStoreSum(qint64 mid, const ScannedItem& s, const OtherStores& others, Take take)
{
    if (s.stored)
        take(std::optional<qint64>(s.wid), s.inStore);
    if (s.moreStores) {
        if (const auto found = others.find(mid); found != others.end()) {
            for (const auto& [wid, value] : found->second)
                take(std::optional<qint64>(wid), value);
        }
    }
    if (s.unstored)
        take(std::optional<qint64>(), s.outOfStore);
}

// The item's level over all stores, as the kept sums give it.
double levelOf(qint64 mid, const ScannedItem& s, const OtherStores& others)
{
    if (!s.moreStores && !(s.stored && s.unstored))
        return s.stored ? s.inStore : s.outOfStore;
    ExactSum all;
    double plain = 0;
    eachStoreSum(mid, s, others, [&](std::optional<qint64>, double value) {
        all.add(value);
        plain += value;
    });
    return all.known() ? all.value() : plain;
}

// Takes in what a pass over every move read, where nothing is kept yet, those with the most moves
// first, as the first to go once items are asked.
void keepScanned(KeptMoveSums& kept, const std::vector<std::pair<qint64, const ScannedItem*>>& read,
    const OtherStores& others)
{
    std::vector<size_t> order;
    order.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // Moves without an item (0) are no item's to keep.
        if (read[i].first != 0 && !kept.items.count(read[i].first))
            order.push_back(i);
    }
    const size_t room = kMostKept - std::min(kMostKept, kept.items.size());
    const auto more = [&](size_t a, size_t b) { return read[a].second->counted > read[b].second->counted; };
    if (order.size() > room) {
        std::nth_element(order.begin(), order.begin() + qsizetype(room), order.end(), more);
        order.resize(room);
    }
    std::sort(order.begin(), order.end(), more);
    for (const size_t i : order) {
        const auto [mid, scanned] = read[i];
        KeptItem item;
        item.counted = scanned->counted;
        eachStoreSum(
            mid, *scanned, others, [&](std::optional<qint64> wid, double value) { item.add(wid, value); });
        if (!item.known())
            continue;
        const bool many = item.counted >= kFewestInFile;
        kept.keep(mid, std::move(item), true);
        if (many)
            kept.unsave(mid, kept.items.at(mid), false);
    }
}

} // namespace

void keepMoveSums(DbContext& c)
{
    schema_setup::armMoveSums(c);
    c.beforeCommit(saveKept);
    // The function may be called from no trigger or view of a file's own schema.
    if (sqlite3_create_function_v2(c.handle(), "tavlo_note_move", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY, &c,
            noteMove, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw SqliteError(sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())),
            QStringLiteral("tavlo_note_move"));
    if (sqlite3_create_function_v2(c.handle(), "tavlo_read_move_sums", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, &c,
            readMoveSums, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw SqliteError(sqlite3_extended_errcode(c.handle()), QString::fromUtf8(sqlite3_errmsg(c.handle())),
            QStringLiteral("tavlo_read_move_sums"));
    const auto read = [](const char* row) {
        return QStringLiteral("SELECT tavlo_read_move_sums(MID, Counted, Sums) FROM main.TavloMoveSum "
                              "WHERE MID = %1.MID;")
            .arg(QLatin1String(row));
    };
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
    c.executeScript(
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON main.tblMatMoves "
                       "BEGIN %4 END;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS %2 BEFORE UPDATE OF MID, WID, Quant, Mode, "
                       "IsDelete ON main.tblMatMoves BEGIN %5 %4 END;"
                       "CREATE TEMP TRIGGER IF NOT EXISTS %3 BEFORE DELETE ON main.tblMatMoves "
                       "BEGIN %5 END;")
            .arg(QLatin1String(kTriggers[3]), QLatin1String(kTriggers[4]), QLatin1String(kTriggers[5]),
                read("NEW"), read("OLD")));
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
    // Each item's sums in a place found by its MID (items are numbered from 1 without many gaps):
    // a move then costs no lookup in a hash nor a growing exact sum, which a year's million moves
    // would wait on memory for.
    const qint64 highest = c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(0);
    std::vector<ScannedItem> places(size_t(std::clamp<qint64>(highest + 1, 1, qint64(1) << 24)));
    std::unordered_map<qint64, ScannedItem> elsewhere;
    OtherStores others;
    // A plain scan: through the (MID, WID) index each move costs a table lookup, and a GROUP BY
    // sorts every move first, which costs more than the scan itself.
    c.each(QStringLiteral(
               "SELECT MID, WID, Mode <> 0, Quant * Mode FROM tblMatMoves NOT INDEXED WHERE IsDelete = 0"),
        {}, [&](const SqlCursor& row) {
            const qint64 mid = row.isInteger(0) ? row.integer(0) : row.value(0).toInt();
            ScannedItem& item
                = mid >= 0 && mid < qint64(places.size()) ? places[size_t(mid)] : elsewhere[mid];
            item.live = true;
            if (row.integer(2) == 0)
                return;
            ++item.counted;
            if (row.isNull(3))
                return;
            const double value = row.real(3);
            if (row.isNull(1)) {
                item.unstored = true;
                item.outOfStore += value;
                return;
            }
            const qint64 wid = row.integer(1);
            if (!item.stored || item.wid == wid) {
                item.stored = true;
                item.wid = wid;
                item.inStore += value;
                return;
            }
            item.moreStores = true;
            auto& stores = others[mid];
            const auto store
                = std::find_if(stores.begin(), stores.end(), [&](const auto& s) { return s.first == wid; });
            if (store == stores.end())
                stores.emplace_back(wid, value);
            else
                store->second += value;
        });
    std::vector<std::pair<qint64, const ScannedItem*>> read;
    for (size_t mid = 0; mid < places.size(); ++mid) {
        if (places[mid].live)
            read.emplace_back(qint64(mid), &places[mid]);
    }
    const size_t inOrder = read.size();
    for (const auto& [mid, item] : elsewhere)
        read.emplace_back(mid, &item);
    const auto byMid = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(read.begin() + qsizetype(inOrder), read.end(), byMid);
    std::inplace_merge(read.begin(), read.begin() + qsizetype(inOrder), read.end(), byMid);
    std::vector<std::pair<qint64, double>> levels;
    levels.reserve(read.size());
    for (const auto& [mid, item] : read)
        levels.emplace_back(mid, levelOf(mid, *item, others));
    if (kept)
        keepScanned(*kept, read, others);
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
