// Invoices: posting a head with its lines, numbering, reading and the logical delete.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/stock/stock.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/next_number.h"
#include "tavlo/db/schema/guid.h"
#include "tavlo/db/schema/tables.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace tavlo::db::posting {

namespace {

constexpr size_t kItemChunk = 500;

const QString kSales = QStringLiteral("tblSaleInvoice");
const QString kBuys = QStringLiteral("tblBayInvoice");
const QString kMoves = QStringLiteral("tblMatMoves");

const QString& headTable(qint64 type)
{
    return DocType::isSaleSide(int(type)) ? kSales : kBuys;
}

struct ItemFacts {
    qint64 isMat = 1;
    std::optional<double> price1;
};

// IsMat and the price row's Price1 of each item, 500 ids per statement; a price row whose item is
// missing still gives its price.
std::unordered_map<qint64, ItemFacts> itemFacts(DbContext& c, const std::vector<qint64>& mids)
{
    std::unordered_map<qint64, ItemFacts> facts;
    for (size_t i = 0; i < mids.size(); i += kItemChunk) {
        SqlArgs args;
        QStringList marks;
        for (size_t j = i; j < std::min(mids.size(), i + kItemChunk); ++j) {
            args.emplace_back(mids[j]);
            marks << QStringLiteral("?%1").arg(args.size());
        }
        const QString in = marks.join(QLatin1Char(','));
        for (const SqlRow& r :
            c.select(QStringLiteral("SELECT m.MID, m.IsMat, p.MID, p.Price1 FROM tblMats m "
                                    "LEFT JOIN tblMatPrices p ON p.MID = m.MID "
                                    "WHERE m.MID IN (%1) "
                                    "UNION ALL SELECT p.MID, 1, p.MID, p.Price1 "
                                    "FROM tblMatPrices p WHERE p.MID IN (%1) AND NOT EXISTS "
                                    "(SELECT 1 FROM tblMats m WHERE m.MID = p.MID)")
                         .arg(in),
                args)) {
            ItemFacts& f = facts[r.at(0).toInt()];
            f.isMat = r.at(1).toInt(1);
            if (!r.at(2).isNull())
                f.price1 = r.at(3).toReal(0);
        }
    }
    return facts;
}

// The last price of each item bought, in one statement per slice.
void rememberPurchasePrices(DbContext& c, const std::vector<std::pair<qint64, double>>& prices)
{
    // A later line of the same item wins, as one update after another would have it.
    std::vector<std::pair<qint64, double>> last;
    std::unordered_map<qint64, size_t> at;
    for (const auto& [mid, price] : prices) {
        const auto [it, fresh] = at.emplace(mid, last.size());
        if (fresh)
            last.emplace_back(mid, price);
        else
            last[it->second].second = price;
    }
    constexpr size_t kPriceSlice = 400;
    for (size_t start = 0; start < last.size(); start += kPriceSlice) {
        const size_t end = std::min(last.size(), start + kPriceSlice);
        QStringList rows;
        SqlArgs args;
        for (size_t i = start; i < end; ++i) {
            rows << QStringLiteral("(?, ?)");
            args.emplace_back(last[i].first);
            args.emplace_back(last[i].second);
        }
        c.execute(QStringLiteral("WITH bought(mid, price) AS (VALUES %1) UPDATE tblMatPrices "
                                 "SET Price1 = bought.price, Price3 = bought.price FROM bought "
                                 "WHERE tblMatPrices.MID = bought.mid")
                      .arg(rows.join(QStringLiteral(", "))),
            args, { QStringLiteral("tblMatPrices") });
    }
}

void appendDistinct(std::vector<qint64>& out, std::unordered_set<qint64>& seen, qint64 id)
{
    if (seen.insert(id).second)
        out.push_back(id);
}

// The first costs of the sale lines whose items have a kept tail that vouches for `date`, as the
// re-cost would write them, and those tails as they stand after the sale; the items so costed. An
// item without such a tail is left to the re-cost, its lines untouched (every item is when a line
// takes stock in): one item without a tail then costs no walk of another's long history.
std::unordered_set<qint64> costFromTails(DbContext& c, std::vector<MatMovesCompanion>& rows, qint64 date,
    std::vector<std::pair<qint64, KeptFifoTail>>& out)
{
    std::vector<qint64> mids;
    std::unordered_set<qint64> seen;
    for (const MatMovesCompanion& m : rows) {
        if (!m.mid.hasValue() || m.mode.value() == 0)
            continue;
        if (m.mode.value() > 0)
            return {};
        appendDistinct(mids, seen, m.mid.value());
    }
    if (mids.empty())
        return {};
    std::unordered_map<qint64, KeptFifoTail> tails = readFifoTails(c, mids);
    std::unordered_set<qint64> costed;
    for (qint64 mid : mids) {
        const auto it = tails.find(mid);
        if (it == tails.end())
            continue;
        const KeptFifoTail& kept = it->second;
        if (kept.tail.lastDate < date || (kept.tail.lastDate == date && kept.tailOk))
            costed.insert(mid);
    }
    const auto fromTail = [&](const MatMovesCompanion& m) {
        return m.mid.hasValue() && m.mode.value() != 0 && costed.count(m.mid.value()) > 0;
    };
    std::vector<double> costs(rows.size(), 0);
    for (size_t j = 0; j < rows.size(); ++j) {
        const MatMovesCompanion& m = rows[j];
        if (!fromTail(m))
            continue;
        FifoTail& tail = tails[m.mid.value()].tail;
        costs[j] = FifoEngine::sellAfter(tail, m.quant.hasValue() ? m.quant.value() : 0.0);
        tail.lastDate = date;
    }
    for (size_t j = 0; j < rows.size(); ++j) {
        MatMovesCompanion& m = rows[j];
        if (!fromTail(m))
            continue;
        if (std::isfinite(costs[j]) && fifoCostDiffers(costs[j], m.price1.value()))
            m.price1 = costs[j];
    }
    for (qint64 mid : mids) {
        if (!costed.count(mid))
            continue;
        KeptFifoTail& kept = tails[mid];
        kept.tailOk = true;
        if (fifoTailKeepable(kept.tail))
            out.emplace_back(mid, std::move(kept));
    }
    return costed;
}

} // namespace

DocMoves docMoves(DbContext& c, const QString& guid)
{
    DocMoves moves;
    for (const SqlRow& r : c.select(QStringLiteral("SELECT MID AS mid, MIN(Vdate) AS d FROM tblMatMoves "
                                                   "WHERE GUID_Mat = ? AND IsDelete = 0 GROUP BY MID"),
             { guid })) {
        moves.mids.push_back(r.at(0).toInt());
        const SqlValue d = r.at(1);
        if (d.isNull())
            continue;
        const QDateTime at = QDateTime::fromSecsSinceEpoch(d.toInt());
        if (!moves.date || at < *moves.date)
            moves.date = at;
    }
    return moves;
}

void rememberPurchasePrice(DbContext& c, qint64 mid, double price)
{
    c.execute(QStringLiteral("UPDATE tblMatPrices SET Price1 = ?, Price3 = ? WHERE MID = ?"),
        { price, price, mid }, { QStringLiteral("tblMatPrices") });
}

// ---- Posting

void saveInvoice(DbContext& c, InvoiceHead& head, const std::vector<MatMovesCompanion>& lines)
{
    c.transaction([&] {
        const QString& table = headTable(head.iType);
        // The stored head, if any, and whether the number is taken, in one statement.
        const std::optional<SqlRow> stored
            = c.selectFirst(QStringLiteral("SELECT MAX(IsDelete) AS d, COUNT(*) AS n, "
                                           "(SELECT COUNT(*) FROM %1 WHERE IType = ?3 AND INum = ?4 "
                                           "AND IsDelete = 0) AS taken FROM %1 WHERE Guid = ?1 OR IID = ?2")
                                .arg(table),
                { head.guid, head.iid ? SqlValue(*head.iid) : SqlValue(), head.iType, head.iNum });
        // Saving over a deleted head would post live moves that no list shows.
        if (stored && stored->at(0).toInt(0) == 1)
            throw DeletedDocumentError(head.guid);
        // A new invoice numbered before another one of its type was saved would share that one's
        // number: it takes the next free number here, and the head returned carries it.
        if ((!stored || stored->at(1).toInt(0) == 0) && stored && stored->at(2).toInt(0) > 0)
            head.iNum = nextInvoiceNumber(c, int(head.iType));

        if (!head.wid)
            head.wid = stock::mainStoreId(c);
        const double rate = head.rate > 0 ? head.rate : 1.0;
        head.lTotal = head.total * rate;

        const DocMoves old = docMoves(c, head.guid);
        QDateTime since = head.iDate;
        if (old.date && *old.date < since)
            since = *old.date;

        head.iid = DocType::isSaleSide(int(head.iType)) ? upsertRow(c, head.toSaleCompanion())
                                                        : upsertRow(c, head.toBayCompanion());

        c.execute(QStringLiteral("DELETE FROM tblMatMoves WHERE GUID_Mat = ?"), { head.guid }, { kMoves });

        std::vector<qint64> lineMids;
        std::unordered_set<qint64> seenLine;
        for (const MatMovesCompanion& line : lines) {
            if (line.mid.hasValue())
                appendDistinct(lineMids, seenLine, line.mid.value());
        }
        const auto facts = itemFacts(c, lineMids);

        const bool purchaseSide = head.iType == DocCode::Purchase || head.iType == DocCode::PurchaseReturn;
        const int stockMode = DocType::stockMode(int(head.iType));
        std::vector<MatMovesCompanion> rows;
        rows.reserve(lines.size());
        for (size_t j = 0; j < lines.size(); ++j) {
            MatMovesCompanion m = lines[j];
            if (!m.lnGuid.hasValue())
                m.lnGuid = newGuid();
            m.vid = Field<qint64>();
            m.guidMat = head.guid;
            m.iType = head.iType;
            m.ord = qint64(j);
            m.vDate = head.iDate;
            m.wid = *head.wid;
            const ItemFacts* item = nullptr;
            if (m.mid.hasValue()) {
                const auto it = facts.find(m.mid.value());
                item = it == facts.end() ? nullptr : &it->second;
            }
            m.mode = qint64(item && item->isMat == 11 ? 0 : stockMode);
            if (purchaseSide)
                m.price1 = (m.price.hasValue() ? m.price.value() : 0.0) * rate;
            else
                m.price1 = item && item->price1 ? *item->price1 : 0.0;
            rows.push_back(std::move(m));
        }
        // A new sale takes the costs of the items it is dated after every move of from their kept
        // tails; the other items, and those of anything else, are re-costed from their histories.
        std::vector<std::pair<qint64, KeptFifoTail>> tails;
        const std::unordered_set<qint64> costed
            = head.iType == DocCode::Sale && old.mids.empty() && head.iDate.isValid()
            ? costFromTails(c, rows, head.iDate.toSecsSinceEpoch(), tails)
            : std::unordered_set<qint64>();
        // One statement a line: a statement that writes many rows through the triggers keeps a
        // statement journal, which past 64 KiB goes to a temporary file made and deleted at each
        // save; a line's own stays in memory.
        for (const MatMovesCompanion& row : rows)
            insertRow(c, row);
        // After the lines, whose insert takes their items' tails away.
        writeFifoTails(c, tails);

        std::vector<qint64> recost;
        std::unordered_set<qint64> seen;
        for (qint64 id : old.mids)
            appendDistinct(recost, seen, id);
        for (qint64 id : lineMids) {
            if (!costed.count(id))
                appendDistinct(recost, seen, id);
        }
        if (!recost.empty()) {
            FifoRecostOptions options;
            options.mids = std::move(recost);
            options.since = since;
            fifoRecost(c, options);
        }

        if (head.iType == DocCode::Purchase) {
            std::vector<std::pair<qint64, double>> bought;
            for (const MatMovesCompanion& line : lines) {
                if (line.mid.hasValue() && line.price.hasValue())
                    bought.emplace_back(line.mid.value(), line.price.value() * rate);
            }
            rememberPurchasePrices(c, bought);
        }
    });
}

// ---- Numbers and reads

qint64 nextInvoiceNumber(DbContext& c, int type)
{
    const QString& table = headTable(type);
    const SqlValue n
        = c.scalar(QStringLiteral("SELECT MAX(INum) AS n FROM %1 WHERE IType = ?").arg(table), { type });
    return numberAfter(n, table, QStringLiteral("INum"));
}

std::vector<MatMove> linesOf(DbContext& c, const QString& guid)
{
    return selectRows<MatMovesTable>(c,
        QStringLiteral("SELECT * FROM tblMatMoves WHERE GUID_Mat = ? AND IsDelete = 0 ORDER BY Ord ASC"),
        { guid });
}

std::optional<InvoiceHead> invoiceByGuid(DbContext& c, const QString& guid)
{
    if (const auto sale = selectFirstRow<SaleInvoicesTable>(
            c, QStringLiteral("SELECT * FROM tblSaleInvoice WHERE Guid = ?"), { guid }))
        return InvoiceHead::fromSale(*sale);
    if (const auto buy = selectFirstRow<BayInvoicesTable>(
            c, QStringLiteral("SELECT * FROM tblBayInvoice WHERE Guid = ?"), { guid }))
        return InvoiceHead::fromBay(*buy);
    return std::nullopt;
}

// ---- Delete

void deleteInvoice(DbContext& c, const QString& guid)
{
    c.transaction([&] {
        const DocMoves old = docMoves(c, guid);
        const QDateTime now = QDateTime::currentDateTime();
        c.execute(QStringLiteral("UPDATE tblSaleInvoice SET IsDelete = 1, UpdatedAt = ? WHERE Guid = ?"),
            { now, guid }, { kSales });
        c.execute(QStringLiteral("UPDATE tblBayInvoice SET IsDelete = 1, UpdatedAt = ? WHERE Guid = ?"),
            { now, guid }, { kBuys });
        c.execute(
            QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?"), { guid }, { kMoves });
        FifoRecostOptions options;
        options.mids = old.mids;
        options.since = old.date;
        fifoRecost(c, options);
    });
}

InvoiceHead postInvoice(DbContext& c, InvoiceHead head, const std::vector<MatMovesCompanion>& lines)
{
    saveInvoice(c, head, lines);
    return head;
}

} // namespace tavlo::db::posting
