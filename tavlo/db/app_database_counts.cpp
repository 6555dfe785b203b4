// Stock counts, damaged goods and count drafts.
#include "tavlo/core/doc_types.h"
#include "tavlo/db/app_database.h"

#include <algorithm>
#include <cmath>

namespace tavlo::db {

namespace {

const QString kSettlements = QStringLiteral("tblMatSettlement");
const QString kMoves = QStringLiteral("tblMatMoves");
const QString kDrafts = QStringLiteral("tblTavloCount");
const QString kDraftLines = QStringLiteral("tblTavloCountLine");

constexpr double kNothing = 1e-9;
constexpr int kIdSlice = 500;

enum SetKind { StockCount = 0, Damaged = 1 };

// Entries as a map keeps them: an item given twice keeps its first place and takes its last value.
template <typename V>
std::vector<std::pair<qint64, V>> byItem(const std::vector<std::pair<qint64, V>>& entries)
{
    std::vector<std::pair<qint64, V>> out;
    out.reserve(entries.size());
    for (const auto& [mid, value] : entries) {
        auto it = std::find_if(out.begin(), out.end(), [mid = mid](const auto& e) { return e.first == mid; });
        if (it == out.end())
            out.emplace_back(mid, value);
        else
            it->second = value;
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

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

// ---- Settlements

qint64 AppDatabase::nextSettlementNumber(DbContext& c)
{
    return c.scalar(QStringLiteral("SELECT MAX(SNum) AS n FROM tblMatSettlement")).toInt(0) + 1;
}

QFuture<qint64> AppDatabase::nextSettlementNumber()
{
    return _worker->run([](DbContext& c) { return nextSettlementNumber(c); });
}

QString AppDatabase::_postSettlement(DbContext& c, int kind, const QDateTime& date, const QString& note,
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

        qint64 ord = 0;
        for (const SettlementLineInput& line : lines) {
            MatMovesCompanion move;
            move.lnGuid = newGuid();
            move.guidMat = guid;
            move.iType = line.type;
            move.mid = line.mid;
            move.ord = ord++;
            move.vDate = date;
            move.quant = line.quantity;
            move.mode = DocType::stockMode(line.type);
            // A first cost; the re-cost below gives the FIFO one.
            move.price1
                = c.scalar(QStringLiteral("SELECT Price1 FROM tblMatPrices WHERE MID = ?"), { line.mid })
                      .toReal(0.0);
            if (line.book)
                move.bookQty = *line.book;
            if (line.counted)
                move.countQty = *line.counted;
            move.wid = store;
            insertRow(c, move);
        }
        fifoRecost(c, mids, date);
        return guid;
    });
}

QString AppDatabase::saveStockCount(DbContext& c, const QDateTime& date, const QString& note,
    const CountEntries& entries, std::optional<qint64> wid)
{
    const CountEntries items = byItem(entries);
    std::vector<SettlementLineInput> lines;
    for (const auto& [mid, qty] : items) {
        const double difference = qty.counted - qty.book;
        // Also leaves out a difference that is not a number.
        if (!(std::abs(difference) > kNothing))
            continue;
        lines.push_back({ mid, difference > 0 ? DocCode::CountSurplus : DocCode::CountShortage,
            std::abs(difference), qty.book, qty.counted });
    }
    return _postSettlement(c, StockCount, date, note, itemsOf(items), lines, wid);
}

QFuture<QString> AppDatabase::saveStockCount(
    QDateTime date, QString note, CountEntries entries, std::optional<qint64> wid)
{
    return _worker->run([this, date, note, entries = std::move(entries), wid](
                            DbContext& c) { return saveStockCount(c, date, note, entries, wid); });
}

QString AppDatabase::saveDamaged(DbContext& c, const QDateTime& date, const QString& note,
    const DamagedEntries& entries, std::optional<qint64> wid)
{
    const DamagedEntries items = byItem(entries);
    std::vector<SettlementLineInput> lines;
    for (const auto& [mid, quantity] : items) {
        if (!(quantity > 0.0))
            continue;
        lines.push_back({ mid, DocCode::CountShortage, quantity, std::nullopt, std::nullopt });
    }
    return _postSettlement(c, Damaged, date, note, itemsOf(items), lines, wid);
}

QFuture<QString> AppDatabase::saveDamaged(
    QDateTime date, QString note, DamagedEntries entries, std::optional<qint64> wid)
{
    return _worker->run([this, date, note, entries = std::move(entries), wid](
                            DbContext& c) { return saveDamaged(c, date, note, entries, wid); });
}

void AppDatabase::deleteSettlement(DbContext& c, const QString& guid)
{
    c.transaction([&] {
        // The items and the earliest date of the live lines, before they are marked.
        std::vector<qint64> mids;
        std::optional<QDateTime> since;
        for (const SqlRow& row :
            c.select(QStringLiteral("SELECT MID AS mid, MIN(Vdate) AS d FROM tblMatMoves "
                                    "WHERE GUID_Mat = ? AND IsDelete = 0 GROUP BY MID"),
                { guid })) {
            mids.push_back(row.value(QStringLiteral("mid")).toInt());
            const SqlValue d = row.value(QStringLiteral("d"));
            if (!d.isNull()) {
                const QDateTime at = QDateTime::fromSecsSinceEpoch(d.toInt());
                if (!since || at < *since)
                    since = at;
            }
        }
        c.execute(QStringLiteral("UPDATE tblMatSettlement SET IsDelete = 1, UpdatedAt = ? WHERE Guid = ?"),
            { QDateTime::currentDateTime(), guid }, { kSettlements });
        c.execute(
            QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?"), { guid }, { kMoves });
        if (!mids.empty())
            fifoRecost(c, mids, since);
    });
}

QFuture<void> AppDatabase::deleteSettlement(const QString& guid)
{
    return _worker->run([this, guid](DbContext& c) { deleteSettlement(c, guid); });
}

std::vector<SettlementLine> AppDatabase::settlementLines(DbContext& c, const QString& guid)
{
    const SqlRows rows
        = c.select(QStringLiteral("SELECT ") + _prefixedColumns(MatMovesTable::instance(), "mv")
                + QStringLiteral(", ") + _prefixedColumns(MatsTable::instance(), "m")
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

QFuture<std::vector<SettlementLine>> AppDatabase::settlementLines(const QString& guid)
{
    return _worker->run([guid](DbContext& c) { return settlementLines(c, guid); });
}

std::unique_ptr<QueryStream<std::vector<Settlement>>> AppDatabase::watchSettlements(int kind,
    QObject* receiver, std::function<void(const std::vector<Settlement>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<Settlement>>(
        _worker.get(), { kSettlements }, receiver,
        [kind](DbContext& c) {
            return selectRows<SettlementsTable>(c,
                QStringLiteral("SELECT * FROM tblMatSettlement WHERE IsDelete = 0 AND SetKind = ? "
                               "ORDER BY SDate DESC, SID DESC"),
                { kind });
        },
        std::move(onAnswer), std::move(onError));
}

// ---- Count drafts

std::optional<CountDraft> AppDatabase::countDraftById(DbContext& c, qint64 id)
{
    return selectFirstRow<CountDraftsTable>(
        c, QStringLiteral("SELECT * FROM tblTavloCount WHERE CDID = ?"), { id });
}

QFuture<std::optional<CountDraft>> AppDatabase::countDraftById(qint64 id)
{
    return _worker->run([id](DbContext& c) { return countDraftById(c, id); });
}

QFuture<std::vector<CountDraftLine>> AppDatabase::countDraftLinesOf(qint64 id)
{
    return _worker->run([id](DbContext& c) {
        return selectRows<CountDraftLinesTable>(
            c, QStringLiteral("SELECT * FROM tblTavloCountLine WHERE CDID = ?"), { id });
    });
}

QFuture<qint64> AppDatabase::saveCountDraft(
    std::optional<qint64> id, CountDraftEntries entries, QString note, std::optional<qint64> wid)
{
    return _worker->transaction([this, id, entries = byItem(entries), note, wid](DbContext& c) {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 store = wid ? *wid : mainStoreId(c);
        qint64 draftId = 0;
        if (const std::optional<CountDraft> stored = id ? countDraftById(c, *id) : std::nullopt) {
            draftId = stored->cdid;
            CountDraftsCompanion change;
            change.note = note;
            change.updatedAt = now;
            change.wid = store;
            updateRows(c, change, QStringLiteral("CDID = ?"), { draftId });
            c.execute(
                QStringLiteral("DELETE FROM tblTavloCountLine WHERE CDID = ?"), { draftId }, { kDraftLines });
        } else {
            CountDraftsCompanion draft;
            draft.num = c.scalar(QStringLiteral("SELECT MAX(Num) AS n FROM tblTavloCount")).toInt(0) + 1;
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

void AppDatabase::deleteCountDraft(DbContext& c, qint64 id)
{
    c.transaction([&] {
        c.execute(QStringLiteral("DELETE FROM tblTavloCountLine WHERE CDID = ?"), { id }, { kDraftLines });
        c.execute(QStringLiteral("DELETE FROM tblTavloCount WHERE CDID = ?"), { id }, { kDrafts });
    });
}

QFuture<void> AppDatabase::deleteCountDraft(qint64 id)
{
    return _worker->run([id](DbContext& c) { deleteCountDraft(c, id); });
}

QFuture<QString> AppDatabase::postCount(std::optional<qint64> draftId, QDateTime date, QString note,
    CountEntries entries, std::optional<qint64> wid)
{
    return _worker->transaction([this, draftId, date, note, entries = std::move(entries), wid](DbContext& c) {
        const QString guid = saveStockCount(c, date, note, entries, wid);
        if (draftId)
            deleteCountDraft(c, *draftId);
        return guid;
    });
}

QFuture<std::map<qint64, qint64>> AppDatabase::overlappingDrafts(
    std::optional<qint64> leaveOut, std::vector<qint64> mids, std::optional<qint64> wid)
{
    std::vector<qint64> ids;
    for (qint64 mid : mids) {
        if (std::find(ids.begin(), ids.end(), mid) == ids.end())
            ids.push_back(mid);
    }
    if (ids.empty())
        return QtFuture::makeReadyFuture(std::map<qint64, qint64>());
    return _worker->run([this, leaveOut, ids = std::move(ids), wid](DbContext& c) {
        const qint64 main = mainStoreId(c);
        const qint64 store = wid.value_or(main);
        std::map<qint64, qint64> counts;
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
                args.push_back(*leaveOut);
            }
            for (const SqlRow& row : c.select(sql, args)) {
                const SqlValue draftStore = row.value(QStringLiteral("wid"));
                if ((draftStore.isNull() ? main : draftStore.toInt()) == store)
                    ++counts[row.value(QStringLiteral("num")).toInt()];
            }
        }
        return counts;
    });
}

std::unique_ptr<QueryStream<std::vector<CountDraftInfo>>> AppDatabase::watchCountDrafts(QObject* receiver,
    std::function<void(const std::vector<CountDraftInfo>&)> onAnswer,
    std::function<void(std::exception_ptr)> onError)
{
    return watch<std::vector<CountDraftInfo>>(
        _worker.get(), { kDrafts, kDraftLines }, receiver,
        [](DbContext& c) {
            const SqlRows order
                = c.select(QStringLiteral("SELECT d.CDID AS id, (SELECT COUNT(*) FROM tblTavloCountLine l "
                                          "WHERE l.CDID = d.CDID) AS n FROM tblTavloCount d "
                                          "ORDER BY d.UpdatedAt DESC, d.CDID DESC"));
            std::map<qint64, CountDraft> byId;
            for (CountDraft& d :
                selectRows<CountDraftsTable>(c, QStringLiteral("SELECT * FROM tblTavloCount")))
                byId.emplace(d.cdid, std::move(d));
            std::vector<CountDraftInfo> list;
            list.reserve(order.size());
            for (const SqlRow& row : order) {
                const auto it = byId.find(row.value(QStringLiteral("id")).toInt());
                if (it != byId.end())
                    list.push_back({ it->second, row.value(QStringLiteral("n")).toInt() });
            }
            return list;
        },
        std::move(onAnswer), std::move(onError));
}

// ---- Items with their stock in one store

QFuture<ItemViews> AppDatabase::allItemsIn(std::optional<qint64> wid)
{
    if (!wid)
        return allItems();
    return stockLevelsIn(*wid)
        .then(this,
            [this](StockMap levels) {
                return allItems().then(this, [levels = std::move(levels)](ItemViews items) {
                    for (ItemView& item : items)
                        item.stock = levels.value(item.mat.mid, 0.0);
                    return items;
                });
            })
        .unwrap();
}

} // namespace tavlo::db
