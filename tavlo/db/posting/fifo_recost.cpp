// FIFO costing: the chunked re-cost of items' moves, the opening costs and the full-run marker.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/posting/recost_owed.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/schema_setup/schema_setup.h"
#include "tavlo/db/sql_cursor.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tavlo::db::posting {

namespace {

constexpr int kChunk = 400;
const QString kOpenPrefix = QStringLiteral("fifoOpen:");
const QString kAppliedKey = QStringLiteral("fifo.applied");
// The moves a walk costs; an item without any has nothing a re-cost could write.
const QString kCostedMoves
    = QStringLiteral("m.IsDelete = 0 AND m.Mode <> 0 AND m.IType IN (20, 21, 22, 23, 120, 122)");

QString recostMarks(size_t n)
{
    QStringList marks;
    marks.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

SqlArgs idArgs(const std::vector<qint64>& ids)
{
    SqlArgs args;
    args.reserve(ids.size());
    for (qint64 id : ids)
        args.emplace_back(id);
    return args;
}

// The shortest decimal text that reads back as the same number.
QString costText(double cost)
{
    return QString::number(cost, 'g', QLocale::FloatingPointShortest);
}

std::vector<std::vector<qint64>> chunksOf(const std::vector<qint64>& ids)
{
    std::vector<std::vector<qint64>> chunks;
    for (size_t i = 0; i < ids.size(); i += kChunk)
        chunks.emplace_back(
            ids.begin() + qsizetype(i), ids.begin() + qsizetype(std::min(ids.size(), i + kChunk)));
    return chunks;
}

void markApplied(DbContext& c)
{
    schema_setup::metaSet(c, kAppliedKey, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
}

void writeMissingOpeningCosts(DbContext& c, const std::vector<qint64>& mids)
{
    for (const auto& chunk : chunksOf(mids)) {
        // Meant as a plain statement: a first opening cost changes no figure anyone shows.
        c.execute(QStringLiteral("INSERT OR IGNORE INTO tblTavloMeta (Key, Value) "
                                 "SELECT 'fifoOpen:' || m.MID, CAST(CASE WHEN COALESCE(p.Price3, 0) > 0 "
                                 "THEN p.Price3 ELSE COALESCE(p.Price1, 0.0) END AS TEXT) "
                                 "FROM tblMats m LEFT JOIN tblMatPrices p ON p.MID = m.MID "
                                 "WHERE m.FBalance > 0 AND m.MID IN (%1)")
                      .arg(recostMarks(chunk.size())),
            idArgs(chunk));
    }
}

// A cell read as SqlValue::toInt reads it: a REAL out of the whole-number range is unreadable.
qint64 recostWholeAt(const SqlCursor& r, int column, qint64 fallback)
{
    if (r.isInteger(column))
        return r.integer(column);
    if (r.isNumber(column))
        return SqlValue(r.real(column)).toInt(fallback);
    if (r.isText(column)) {
        const std::string_view bytes = r.utf8(column);
        return SqlValue(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).toInt(fallback);
    }
    return fallback;
}

// A cell read as SqlValue::toReal reads it.
double recostRealAt(const SqlCursor& r, int column, double fallback)
{
    if (r.isNumber(column))
        return r.real(column);
    if (r.isText(column)) {
        const std::string_view bytes = r.utf8(column);
        return SqlValue(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).toReal(fallback);
    }
    return fallback;
}

struct ChunkItem {
    qint64 mid = 0;
    double fBalance = 0;
    qint64 isMat = 1;
    double price1 = 0;
    double price3 = 0;
};

} // namespace

// ---- One chunk

bool fifoCostDiffers(double cost, double stored)
{
    return std::abs(cost - stored) > 1e-7 * std::max(1.0, std::abs(cost));
}

namespace {

// What a chunk's walk found: the costs to write, the opening costs to record and the tails to keep.
struct ChunkWalk {
    std::vector<std::pair<qint64, double>> changes;
    std::vector<std::pair<qint64, double>> openingsToWrite;
    std::vector<std::pair<qint64, KeptFifoTail>> tails;
};

// Walks the chunk's items from their whole histories; only moves dated from `sinceSecs` on may
// have their cost changed.
ChunkWalk walkChunk(DbContext& c, const std::vector<qint64>& ids, qint64 sinceSecs)
{
    ChunkWalk walked;
    if (ids.empty())
        return walked;
    const QString in = recostMarks(ids.size());
    const SqlArgs args = idArgs(ids);

    std::vector<ChunkItem> items;
    for (const SqlRow& r : c.select(QStringLiteral("SELECT m.MID, m.FBalance, m.IsMat, p.Price1, p.Price3 "
                                                   "FROM tblMats m LEFT JOIN tblMatPrices p ON p.MID = m.MID "
                                                   "WHERE m.MID IN (%1)")
                                        .arg(in),
             args)) {
        items.push_back(ChunkItem { r.at(0).toInt(), r.at(1).toNumber().value_or(0), r.at(2).toInt(1),
            r.at(3).toReal(0), r.at(4).toReal(0) });
    }

    SqlArgs keys;
    keys.reserve(ids.size());
    for (qint64 id : ids)
        keys.emplace_back(kOpenPrefix + QString::number(id));
    std::unordered_map<qint64, double> stored;
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT Key, Value FROM tblTavloMeta WHERE Key IN (%1)").arg(in), keys)) {
        bool ok = false;
        const qint64 mid = r.at(0).toText().mid(kOpenPrefix.size()).toLongLong(&ok);
        if (ok)
            stored[mid] = r.at(1).toReal(0);
    }

    // Streamed: an item with a long history has thousands of moves, read here as cells, not rows,
    // from the moves' index alone. The heads a few of them need (a purchase's for its unit cost, a
    // return's for what it returns) are read after, for those moves only: joined to every move,
    // even with a key that is NULL, they cost the read nearly as much again.
    std::unordered_map<qint64, std::vector<FifoMove>> moves;
    struct HeadNeed {
        std::vector<FifoMove>* item = nullptr;
        size_t at = 0;
    };
    std::unordered_map<qint64, HeadNeed> needHead;
    const auto textAt = [](const SqlCursor& r, int column) {
        const std::string_view bytes = r.utf8(column);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    };
    qint64 lastMid = 0;
    std::vector<FifoMove>* lastItem = nullptr;
    const auto lastItemFor = [&](qint64 mid) {
        if (!lastItem || mid != lastMid) {
            lastItem = &moves[mid];
            lastMid = mid;
        }
        return lastItem;
    };
    struct SaleGuid {
        std::vector<FifoMove>* item = nullptr;
        size_t at = 0;
        size_t offset = 0;
        size_t size = 0;
    };
    std::vector<SaleGuid> saleGuids;
    std::string guidBytes;
    c.each(QStringLiteral("SELECT m.VID, m.MID, m.IType, m.Mode, m.Quant, m.GUID_Mat, m.Price1, m.Vdate "
                          "FROM tblMatMoves m WHERE %1 AND m.MID IN (%2)")
               .arg(kCostedMoves, in),
        args, [&](const SqlCursor& r) {
            FifoMove m;
            m.vid = recostWholeAt(r, 0, 0);
            m.t = int(recostWholeAt(r, 2, 0));
            m.mode = int(recostWholeAt(r, 3, 0));
            const double quant = recostRealAt(r, 4, 0);
            m.q = std::abs(quant);
            lastItemFor(recostWholeAt(r, 1, 0));
            // A sale's document matters only to a return that names it: its bytes wait aside.
            if (m.t == 22) {
                const std::string_view bytes = r.utf8(5);
                saleGuids.push_back({ lastItem, lastItem->size(), guidBytes.size(), bytes.size() });
                guidBytes.append(bytes);
            } else if (m.t == 20) {
                m.g = textAt(r, 5);
            }
            m.p1 = recostRealAt(r, 6, 0);
            m.d = recostWholeAt(r, 7, 0);
            if (m.t == 20 || m.t == 21 || m.t == 23)
                needHead.emplace(m.vid, HeadNeed { lastItem, lastItem->size() });
            lastItem->push_back(std::move(m));
        });
    // A sale's head is looked up for a sale return only: no other move's cost follows from it.
    std::vector<qint64> headed;
    headed.reserve(needHead.size());
    for (const auto& [vid, need] : needHead)
        headed.push_back(vid);
    for (const auto& slice : chunksOf(headed)) {
        c.each(QStringLiteral(
                   "SELECT m.VID, b.Guid, b.PrzWithTax, b.Dis, b.MatTotal, b.TaxTotal, b.Rate, "
                   "COALESCE(b.Ret_Guid, s.Ret_Guid), m.Quant, m.Price, m.Dis, m.TaxTotal "
                   "FROM tblMatMoves m "
                   "LEFT JOIN tblBayInvoice b ON b.Guid = CASE WHEN m.IType IN (20, 21) THEN m.GUID_Mat END "
                   "LEFT JOIN tblSaleInvoice s ON s.Guid = CASE WHEN m.IType = 23 THEN m.GUID_Mat END "
                   "WHERE m.VID IN (%1)")
                   .arg(recostMarks(slice.size())),
            idArgs(slice), [&](const SqlCursor& r) {
                const auto found = needHead.find(recostWholeAt(r, 0, 0));
                if (found == needHead.end())
                    return;
                FifoMove& m = (*found->second.item)[found->second.at];
                if (!r.isNull(7))
                    m.ret = textAt(r, 7);
                if (m.t != 20)
                    return;
                const RevenueLine line { recostRealAt(r, 8, 0), recostRealAt(r, 9, 0), recostRealAt(r, 10, 0),
                    recostRealAt(r, 11, 0) };
                if (r.isNull(1)) {
                    m.uin = purchaseUnitCost(line, nullptr);
                } else {
                    const RevenueHead head { recostWholeAt(r, 2, 0) == 1, recostRealAt(r, 3, 0),
                        recostRealAt(r, 4, 0), recostRealAt(r, 5, 0),
                        r.isNull(6) ? 1.0 : recostRealAt(r, 6, 1) };
                    m.uin = purchaseUnitCost(line, &head);
                }
            });
    }

    // The sales' documents that returns name, compared by their bytes where those are plain ASCII
    // (the same text either way). An empty name would meet every sale left without its document:
    // then every sale takes it.
    std::unordered_set<std::string> named;
    bool everySale = false;
    for (const auto& [vid, need] : needHead) {
        const FifoMove& m = (*need.item)[need.at];
        if (m.t != 23 || !m.ret)
            continue;
        everySale = everySale || m.ret->isEmpty();
        named.insert(m.ret->toStdString());
    }
    if (!named.empty()) {
        for (const SaleGuid& sale : saleGuids) {
            const std::string_view bytes(guidBytes.data() + sale.offset, sale.size);
            const bool ascii = std::all_of(
                bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
            if (everySale || !ascii || named.contains(std::string(bytes)))
                (*sale.item)[sale.at].g = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        }
    }

    std::vector<std::pair<qint64, double>>& changes = walked.changes;
    std::vector<std::pair<qint64, double>>& openingsToWrite = walked.openingsToWrite;
    std::vector<std::pair<qint64, KeptFifoTail>>& tails = walked.tails;
    for (const ChunkItem& item : items) {
        const auto mv = moves.find(item.mid);
        if (mv == moves.end() || mv->second.empty() || item.isMat == 11)
            continue;
        double opening = 0;
        if (const auto s = stored.find(item.mid); s != stored.end()) {
            opening = s->second;
        } else {
            opening = item.price3 > 0 ? item.price3 : item.price1;
            openingsToWrite.emplace_back(item.mid, opening);
        }
        KeptFifoTail kept;
        const FifoResult result = FifoEngine::walk(mv->second, opening, opening, item.fBalance, &kept.tail);
        kept.tailOk = true;
        for (const FifoMove& m : mv->second) {
            const auto cost = result.costs.find(m.vid);
            if (cost == result.costs.end() || !std::isfinite(cost->second))
                continue;
            const double now = cost->second;
            if (!fifoCostDiffers(now, m.p1))
                continue;
            if (m.d >= sinceSecs)
                changes.emplace_back(m.vid, now);
            else if (m.d == kept.tail.lastDate)
                kept.tailOk = false;
        }
        if (fifoTailKeepable(kept.tail))
            tails.emplace_back(item.mid, std::move(kept));
    }
    return walked;
}

// The opening costs, one statement per slice, not one per item.
void writeOpeningCosts(
    DbContext& c, const std::vector<std::pair<qint64, double>>& openingsToWrite, const QStringList& writes)
{
    constexpr size_t kMetaSlice = 200;
    for (size_t start = 0; start < openingsToWrite.size(); start += kMetaSlice) {
        const size_t end = std::min(openingsToWrite.size(), start + kMetaSlice);
        QString sql = QStringLiteral("INSERT OR REPLACE INTO tblTavloMeta (Key, Value) VALUES ");
        SqlArgs args;
        for (size_t i = start; i < end; ++i) {
            sql += i == start ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
            args.emplace_back(kOpenPrefix + QString::number(openingsToWrite[i].first));
            args.emplace_back(costText(openingsToWrite[i].second));
        }
        c.execute(sql, args, writes);
    }
}

} // namespace

int recostChunk(DbContext& c, const std::vector<qint64>& ids, std::optional<QDateTime> since, bool dryRun)
{
    if (ids.empty())
        return 0;
    // Without a start every move counts: the lowest number stands for "from the beginning".
    const qint64 sinceSecs
        = since && since->isValid() ? since->toMSecsSinceEpoch() / 1000 : std::numeric_limits<qint64>::min();
    ChunkWalk walked = walkChunk(c, ids, sinceSecs);
    const auto& changes = walked.changes;
    const auto& openingsToWrite = walked.openingsToWrite;
    const auto& tails = walked.tails;

    if (dryRun)
        return int(changes.size());
    if (changes.empty() && openingsToWrite.empty() && tails.empty())
        return 0;
    c.transaction([&] {
        // The new costs go in one statement per slice as well.
        constexpr size_t kCostSlice = 400;
        for (size_t start = 0; start < changes.size(); start += kCostSlice) {
            const size_t end = std::min(changes.size(), start + kCostSlice);
            QStringList rows;
            SqlArgs args;
            args.reserve(2 * (end - start));
            for (size_t i = start; i < end; ++i) {
                rows << QStringLiteral("(?, ?)");
                args.emplace_back(changes[i].first);
                args.emplace_back(changes[i].second);
            }
            c.execute(
                QStringLiteral("WITH costed(vid, cost) AS (VALUES %1) UPDATE tblMatMoves "
                               "SET Price1 = costed.cost FROM costed WHERE tblMatMoves.VID = costed.vid")
                    .arg(rows.join(QStringLiteral(", "))),
                args, { QStringLiteral("tblMatMoves") });
        }
        writeOpeningCosts(c, openingsToWrite, { QStringLiteral("tblTavloMeta") });
        // Last: the writes above take the items' tails away.
        writeFifoTails(c, tails);
    });
    return int(changes.size());
}

void keepFifoTails(DbContext& c, const std::vector<qint64>& ids)
{
    if (ids.empty())
        return;
    // From a start after every move: no cost is rewritten, and a tail whose last date holds a cost
    // the walk would change says so, as a post's re-cost from a later date leaves it.
    ChunkWalk walked = walkChunk(c, ids, std::numeric_limits<qint64>::max());
    if (walked.openingsToWrite.empty() && walked.tails.empty())
        return;
    c.transaction([&] {
        // The cost the walk took where none was stored: no figure anyone shows changes with it.
        writeOpeningCosts(c, walked.openingsToWrite, {});
        writeFifoTails(c, walked.tails);
    });
}

namespace {

// The ids a run covers: the given ones, distinct, in their first order; else every item.
std::vector<qint64> recostIds(DbContext& c, const std::optional<std::vector<qint64>>& mids)
{
    std::vector<qint64> ids;
    if (mids) {
        std::unordered_set<qint64> seen;
        for (qint64 id : *mids) {
            if (seen.insert(id).second)
                ids.push_back(id);
        }
        return ids;
    }
    for (const SqlRow& r : c.select(QStringLiteral("SELECT MID FROM tblMats")))
        ids.push_back(r.at(0).toInt());
    return ids;
}

} // namespace

std::vector<RecostSlice> recostSlices(DbContext& c, const std::optional<std::vector<qint64>>& mids)
{
    const std::vector<std::vector<qint64>> chunks = chunksOf(recostIds(c, mids));
    std::vector<RecostSlice> slices;
    slices.reserve(chunks.size());
    if (mids) {
        // A given list is short, or written just now by its caller: walked as it is.
        for (const auto& chunk : chunks)
            slices.push_back({ int(chunk.size()), chunk });
        return slices;
    }
    // One pass over the moves' index instead of three reads a chunk for items that have no moves:
    // after an import of a new shop that is every item.
    std::unordered_set<qint64> moved;
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT DISTINCT m.MID FROM tblMatMoves m WHERE ") + kCostedMoves))
        moved.insert(r.at(0).toInt());
    for (const auto& chunk : chunks) {
        RecostSlice slice { int(chunk.size()), {} };
        std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(slice.costed),
            [&](qint64 id) { return moved.contains(id); });
        slices.push_back(std::move(slice));
    }
    return slices;
}

// ---- Whole runs

int fifoRecost(DbContext& c, const FifoRecostOptions& options)
{
    const std::vector<RecostSlice> slices = recostSlices(c, options.mids);
    if (options.mids && slices.empty())
        return 0;
    int all = 0;
    for (const RecostSlice& slice : slices)
        all += slice.handled;
    int total = 0;
    int done = 0;
    for (const RecostSlice& slice : slices) {
        total += recostChunk(c, slice.costed, options.since, options.dryRun);
        done += slice.handled;
        if (options.progress)
            options.progress(done, all);
    }
    if (!options.mids && !options.dryRun) {
        markApplied(c);
        clearRecostOwed(c);
    }
    return total;
}

void fifoRecost(DbContext& c, const std::vector<qint64>& mids, std::optional<QDateTime> from)
{
    FifoRecostOptions options;
    options.mids = mids;
    options.since = from;
    fifoRecost(c, options);
}

void markFifoApplied(DbContext& c)
{
    markApplied(c);
}

// ---- Opening costs and the marker

void ensureOpeningCosts(DbContext& c, const std::vector<qint64>& mids)
{
    writeMissingOpeningCosts(c, mids);
}

void setOpeningCost(DbContext& c, qint64 mid, double cost)
{
    schema_setup::metaSet(c, kOpenPrefix + QString::number(mid), costText(cost));
}

void setOpeningCosts(DbContext& c, const std::vector<std::pair<qint64, double>>& costs)
{
    std::vector<TavloMetaCompanion> rows;
    rows.reserve(costs.size());
    for (const auto& [mid, cost] : costs)
        rows.push_back({ .mKey = kOpenPrefix + QString::number(mid), .mValue = costText(cost) });
    upsertRows(c, rows);
}

bool fifoApplied(DbContext& c)
{
    return schema_setup::metaGet(c, kAppliedKey).has_value();
}

std::map<qint64, double> fifoOpeningCosts(DbContext& c)
{
    std::map<qint64, double> costs;
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT Key, Value FROM tblTavloMeta WHERE substr(Key, 1, ?) = ?"),
            { int(kOpenPrefix.size()), kOpenPrefix })) {
        bool ok = false;
        const qint64 mid = r.at(0).toText().mid(kOpenPrefix.size()).toLongLong(&ok);
        costs[ok ? mid : -1] = r.at(1).toReal(0);
    }
    return costs;
}

} // namespace tavlo::db::posting
