// Stock counts, damaged goods and count drafts.
#include "tavlo/core/doc_types.h"
#include "tavlo/db/next_number.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace tavlo::db::stock {

namespace {

// Posts stock counts and damaged goods as settlements and keeps the drafts of counts not yet
// posted. Both savers reduce their entries to one per item, turn them into lines and hand them to
// postSettlement, which writes a head and its moves and re-costs the items in one transaction.
// Deleting a settlement only marks its rows, then re-costs from its earliest move. Drafts live in
// two tables of their own and write no stock moves; postCount posts the entries and removes the
// draft as one step.
const QString kSettlements = QStringLiteral("tblMatSettlement");
const QString kSettlementMoves = QStringLiteral("tblMatMoves");
const QString kDrafts = QStringLiteral("tblTavloCount");
const QString kDraftLines = QStringLiteral("tblTavloCountLine");

constexpr double kNoCountDifference = 1e-9;
// Most ids bound in one IN list, as SQLite limits the parameters of a statement. 1,201 ids take
// three reads: 500, 500 and 201.
constexpr int kIdSlice = 500;

// The numbers are stored in tblMatSettlement.SetKind and filtered on by settlementsOfKind, so
// changing one would re-file the settlements already saved.
enum SetKind { StockCount = 0, Damaged = 1 };

// Entries as a map keeps them: an item given twice keeps its first place and takes its last value.
template <typename V>
std::vector<std::pair<qint64, V>> byItem(const std::vector<std::pair<qint64, V>>& entries)
{
    std::vector<std::pair<qint64, V>> out;
    out.reserve(entries.size());
    std::unordered_map<qint64, size_t> at;
    at.reserve(entries.size());
    for (const auto& [mid, value] : entries) {
        // out.size() is the place a new item is about to take. For a repeated item try_emplace
        // changes nothing, and the iterator gives the earlier place: (7, a), (9, b), (7, c)
        // becomes (7, c), (9, b).
        const auto [it, isNew] = at.try_emplace(mid, out.size());
        if (isNew)
            out.emplace_back(mid, value);
        else
            out[it->second].second = value;
    }
    return out;
}

template <typename V> std::vector<qint64> itemsOf(const std::vector<std::pair<qint64, V>>& entries)
{
    std::vector<qint64> mids;
    mids.reserve(entries.size());
    for (const auto& e : entries)
        mids.push_back(e.first);
    return mids;
}

// For 3 this gives "?,?,?". The callers' slices hold at least one id, so the list is not empty
// there.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Price1 of each item, read in slices; an item without a price row is left out.
std::unordered_map<qint64, double> settlementFirstCosts(DbContext& c, const std::vector<qint64>& mids)
{
    std::vector<qint64> ids;
    ids.reserve(mids.size());
    std::unordered_set<qint64> seen;
    for (qint64 mid : mids) {
        if (seen.insert(mid).second)
            ids.push_back(mid);
    }
    std::unordered_map<qint64, double> costs;
    costs.reserve(ids.size());
    for (size_t start = 0; start < ids.size(); start += kIdSlice) {
        const size_t end = std::min(ids.size(), start + kIdSlice);
        SqlArgs args;
        args.reserve(end - start);
        for (size_t i = start; i < end; ++i)
            args.push_back(ids[i]);
        // emplace keeps the first price read, should an item have more than one price row.
        for (const SqlRow& row :
            c.select(QStringLiteral("SELECT MID, Price1 FROM tblMatPrices WHERE MID IN (%1)")
                         .arg(placeholders(qsizetype(end - start))),
                args))
            costs.emplace(row.at(0).toInt(), row.at(1).toReal(0.0));
    }
    return costs;
}

} // namespace

// ---- Settlements

qint64 nextSettlementNumber(DbContext& c)
{
    // Settlements marked deleted are not filtered out, so they still count towards the highest
    // number.
    return numberAfter(c.scalar(QStringLiteral("SELECT MAX(SNum) AS n FROM tblMatSettlement")),
        QStringLiteral("tblMatSettlement"), QStringLiteral("SNum"));
}

// `mids` are the items to re-cost and may go beyond those in `lines`, for example counted items
// without a difference. With no lines at all the head is still written and its Guid returned.
QString postSettlement(DbContext& c, int kind, const QDateTime& date, const QString& note,
    const std::vector<qint64>& mids, const std::vector<SettlementLineInput>& lines, std::optional<qint64> wid)
{
    return c.transaction([&] {
        const qint64 store = wid ? *wid : mainStoreId(c);
        const QString guid = newGuid();
        SettlementsCompanion head;
        head.guid = guid;
        head.sNum = nextSettlementNumber(c);
        head.sDate = date;
        head.sDoc = note;
        head.setKind = kind;
        head.wid = store;
        insertRow(c, head);

        std::vector<qint64> lineItems;
        lineItems.reserve(lines.size());
        for (const SettlementLineInput& line : lines)
            lineItems.push_back(line.mid);
        // Read once for all lines before the loop, which then needs no query per line.
        const std::unordered_map<qint64, double> firstCosts = settlementFirstCosts(c, lineItems);

        std::vector<MatMovesCompanion> moves;
        moves.reserve(lines.size());
        qint64 ord = 0;
        for (const SettlementLineInput& line : lines) {
            MatMovesCompanion move;
            move.lnGuid = newGuid();
            move.guidMat = guid;
            move.iType = line.type;
            move.mid = line.mid;
            // Counts from 0 in the order of `lines`; settlementLines sorts by it.
            move.ord = ord++;
            move.vDate = date;
            move.quant = line.quantity;
            // Both savers in this file pass a positive quantity, so the direction has to come from
            // the line's type, here as the stock mode.
            move.mode = DocType::stockMode(line.type);
            // A first cost; the re-cost below gives the FIFO one.
            const auto cost = firstCosts.find(line.mid);
            move.price1 = cost != firstCosts.end() ? cost->second : 0.0;
            // Book and counted quantities are set for stock counts only; damaged goods leave both
            // fields unset.
            if (line.book)
                move.bookQty = *line.book;
            if (line.counted)
                move.countQty = *line.counted;
            move.wid = store;
            moves.push_back(std::move(move));
        }
        // In order, so the moves' row ids follow their lines.
        insertRows(c, moves);
        // Must follow the inserts so that the new moves take part. It is inside the transaction,
        // so a failure here also takes back the head and the moves.
        posting::fifoRecost(c, mids, date);
        return guid;
    });
}

// Only items whose count differs from the book get a line, but every entered item is passed on for
// re-costing. A count that matches the book throughout is still saved, as a settlement without
// lines.
QString saveStockCount(DbContext& c, const QDateTime& date, const QString& note, const CountEntries& entries,
    std::optional<qint64> wid)
{
    const CountEntries items = byItem(entries);
    std::vector<SettlementLineInput> lines;
    for (const auto& [mid, qty] : items) {
        const double difference = qty.counted - qty.book;
        // Also leaves out a difference that is not a number.
        if (!(std::abs(difference) > kNoCountDifference))
            continue;
        // The sign goes into the type and the size into the quantity: book 10 and counted 7 give a
        // shortage of 3, book 4 and counted 6 a surplus of 2.
        lines.push_back({ mid, difference > 0 ? DocCode::CountSurplus : DocCode::CountShortage,
            std::abs(difference), qty.book, qty.counted });
    }
    return postSettlement(c, StockCount, date, note, itemsOf(items), lines, wid);
}

// Damaged goods leave the stock as shortage lines, the same type a count uses for missing goods;
// only the SetKind of the head tells the two apart.
QString saveDamaged(DbContext& c, const QDateTime& date, const QString& note, const DamagedEntries& entries,
    std::optional<qint64> wid)
{
    const DamagedEntries items = byItem(entries);
    std::vector<SettlementLineInput> lines;
    for (const auto& [mid, quantity] : items) {
        // Skips zero and negative quantities, and through the negated test also one that is not a
        // number. The item is still re-costed.
        if (!(quantity > 0.0))
            continue;
        lines.push_back({ mid, DocCode::CountShortage, quantity, std::nullopt, std::nullopt });
    }
    return postSettlement(c, Damaged, date, note, itemsOf(items), lines, wid);
}

void deleteSettlement(DbContext& c, const QString& guid)
{
    c.transaction([&] {
        // The items and the earliest date of the live lines, before they are marked.
        std::vector<qint64> mids;
        std::optional<QDateTime> since;
        // One row per item with its earliest live move. A settlement deleted before has no live
        // lines, so `mids` stays empty and nothing is re-costed.
        for (const SqlRow& row :
            c.select(QStringLiteral("SELECT MID AS mid, MIN(Vdate) AS d FROM tblMatMoves "
                                    "WHERE GUID_Mat = ? AND IsDelete = 0 GROUP BY MID"),
                { guid })) {
            mids.push_back(row.value(QStringLiteral("mid")).toInt());
            // MIN gives null when none of the item's live lines has a date. If that holds for all
            // items, `since` stays empty.
            const SqlValue d = row.value(QStringLiteral("d"));
            if (!d.isNull()) {
                const QDateTime at = QDateTime::fromSecsSinceEpoch(d.toInt());
                if (!since || at < *since)
                    since = at;
            }
        }
        c.execute(QStringLiteral("UPDATE tblMatSettlement SET IsDelete = 1, UpdatedAt = ? WHERE Guid = ?"),
            { QDateTime::currentDateTime(), guid }, { kSettlements });
        // The moves carry their own mark because readers such as settlementLines test IsDelete on
        // the move and do not look at the head.
        c.execute(QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?"), { guid },
            { kSettlementMoves });
        if (!mids.empty())
            posting::fifoRecost(c, mids, since);
    });
}

std::vector<SettlementLine> settlementLines(DbContext& c, const QString& guid)
{
    // Both tables have columns of the same name, such as MID, so each is read under its own
    // prefix. The inner join leaves out a line whose item is no longer in tblMats.
    const SqlRows rows = c.select(QStringLiteral("SELECT ") + prefixedColumns(MatMovesTable::instance(), "mv")
            + QStringLiteral(", ") + prefixedColumns(MatsTable::instance(), "m")
            + QStringLiteral(" FROM tblMatMoves mv JOIN tblMats m ON m.MID = mv.MID "
                             "WHERE mv.GUID_Mat = ? AND mv.IsDelete = 0 ORDER BY mv.Ord ASC, mv.VID ASC"),
        { guid });
    std::vector<SettlementLine> lines;
    lines.reserve(rows.size());
    for (const SqlRow& row : rows)
        lines.emplace_back(MatMovesTable::instance().read(row, QStringLiteral("mv")),
            MatsTable::instance().read(row, QStringLiteral("m")));
    return lines;
}

// ---- Count drafts

std::optional<CountDraft> countDraftById(DbContext& c, qint64 id)
{
    return selectFirstRow<CountDraftsTable>(
        c, QStringLiteral("SELECT * FROM tblTavloCount WHERE CDID = ?"), { id });
}

std::vector<CountDraftLine> countDraftLinesOf(DbContext& c, qint64 id)
{
    // The query asks for no order, so callers must not rely on one.
    return selectRows<CountDraftLinesTable>(
        c, QStringLiteral("SELECT * FROM tblTavloCountLine WHERE CDID = ?"), { id });
}

// The lines go first, so none is left pointing at a removed draft. An id that does not exist
// deletes nothing.
void deleteCountDraft(DbContext& c, qint64 id)
{
    c.transaction([&] {
        c.execute(QStringLiteral("DELETE FROM tblTavloCountLine WHERE CDID = ?"), { id }, { kDraftLines });
        c.execute(QStringLiteral("DELETE FROM tblTavloCount WHERE CDID = ?"), { id }, { kDrafts });
    });
}

// Posts the `entries` given, not the lines stored with the draft; the draft id serves only to
// remove it.
QString postCount(DbContext& c, std::optional<qint64> draftId, QDateTime date, QString note,
    CountEntries entries, std::optional<qint64> wid)
{
    return c.transaction([&] {
        const QString guid = saveStockCount(c, date, note, entries, wid);
        if (draftId)
            deleteCountDraft(c, *draftId);
        return guid;
    });
}

// ---- Items with their stock in one store

std::vector<Settlement> settlementsOfKind(DbContext& c, int kind)
{
    // SID decides between settlements of the same date, the higher one first.
    return selectRows<SettlementsTable>(c,
        QStringLiteral("SELECT * FROM tblMatSettlement WHERE IsDelete = 0 AND SetKind = ? "
                       "ORDER BY SDate DESC, SID DESC"),
        { kind });
}

// `entries` is the whole draft, as its stored lines are replaced. An id whose draft is gone
// creates a new draft, so the caller must go on with the returned id.
qint64 saveCountDraft(DbContext& c, std::optional<qint64> id, CountDraftEntries entries, QString note,
    std::optional<qint64> wid)
{
    entries = byItem(entries);
    return c.transaction([&] {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 store = wid ? *wid : mainStoreId(c);
        qint64 draftId = 0;
        if (const std::optional<CountDraft> stored = id ? countDraftById(c, *id) : std::nullopt) {
            draftId = stored->cdid;
            CountDraftsCompanion change;
            change.note = note;
            change.updatedAt = now;
            // Without a given store this puts an existing draft into the main store, whichever
            // store it had. Its number is left unchanged.
            change.wid = store;
            updateRows(c, change, QStringLiteral("CDID = ?"), { draftId });
            c.execute(
                QStringLiteral("DELETE FROM tblTavloCountLine WHERE CDID = ?"), { draftId }, { kDraftLines });
        } else {
            CountDraftsCompanion draft;
            draft.num = numberAfter(c.scalar(QStringLiteral("SELECT MAX(Num) AS n FROM tblTavloCount")),
                QStringLiteral("tblTavloCount"), QStringLiteral("Num"));
            draft.note = note;
            draft.wid = store;
            draftId = insertRow(c, draft);
        }
        for (const auto& [mid, entry] : entries) {
            CountDraftLinesCompanion line;
            line.cdid = draftId;
            line.mid = mid;
            line.bookQty = entry.book;
            line.countQty = entry.counted;
            // A line without a time takes the time of insert.
            if (entry.countedAt.isValid())
                line.countedAt = entry.countedAt;
            insertRow(c, line);
        }
        return draftId;
    });
}

// Counts, per draft number, how many of `mids` that draft also holds for the same store. If draft
// 3 lists items 5 and 7, then `mids` 5, 7, 7 give {3: 2}. Drafts without a shared item do not
// appear. `leaveOut` is a CDID, while the keys of the result are Num.
std::map<qint64, qint64> overlappingDrafts(
    DbContext& c, std::optional<qint64> leaveOut, const std::vector<qint64>& mids, std::optional<qint64> wid)
{
    std::vector<qint64> ids;
    ids.reserve(mids.size());
    // Repeats must go: the same id in two slices would find the same draft line twice and count it
    // double.
    std::unordered_set<qint64> seen;
    for (qint64 mid : mids) {
        if (seen.insert(mid).second)
            ids.push_back(mid);
    }
    std::map<qint64, qint64> counts;
    if (ids.empty())
        return counts;
    const qint64 main = mainStoreId(c);
    const qint64 store = wid.value_or(main);
    for (size_t start = 0; start < ids.size(); start += kIdSlice) {
        const size_t end = std::min(ids.size(), start + kIdSlice);
        SqlArgs args;
        for (size_t i = start; i < end; ++i)
            args.push_back(ids[i]);
        QString sql = QStringLiteral("SELECT d.Num AS num, d.Wid AS wid FROM tblTavloCountLine l "
                                     "JOIN tblTavloCount d ON d.CDID = l.CDID WHERE l.MID IN (")
            + placeholders(qsizetype(end - start)) + QLatin1Char(')');
        if (leaveOut) {
            sql += QStringLiteral(" AND d.CDID <> ?");
            // Bound last, since its mark stands after those of the ids.
            args.push_back(*leaveOut);
        }
        for (const SqlRow& row : c.select(sql, args)) {
            const SqlValue draftStore = row.value(QStringLiteral("wid"));
            // A draft stored without a store counts as one of the main store.
            if ((draftStore.isNull() ? main : draftStore.toInt()) == store)
                ++counts[row.value(QStringLiteral("num")).toInt()];
        }
    }
    return counts;
}

std::vector<CountDraftInfo> countDrafts(DbContext& c)
{
    // This read gives the order and the line counts, with 0 for a draft without lines; the next
    // one gives the full rows, which are then matched by CDID.
    const SqlRows order
        = c.select(QStringLiteral("SELECT d.CDID AS id, (SELECT COUNT(*) FROM tblTavloCountLine l "
                                  "WHERE l.CDID = d.CDID) AS n FROM tblTavloCount d "
                                  "ORDER BY d.UpdatedAt DESC, d.CDID DESC"));
    std::map<qint64, CountDraft> byId;
    for (CountDraft& d : selectRows<CountDraftsTable>(c, QStringLiteral("SELECT * FROM tblTavloCount")))
        byId.emplace(d.cdid, std::move(d));
    std::vector<CountDraftInfo> list;
    list.reserve(order.size());
    for (const SqlRow& row : order) {
        const auto it = byId.find(row.value(QStringLiteral("id")).toInt());
        if (it != byId.end())
            list.push_back({ it->second, row.value(QStringLiteral("n")).toInt() });
    }
    return list;
}

} // namespace tavlo::db::stock
