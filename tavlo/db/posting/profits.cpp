// Invoice profits and the FIFO stock value: read-only figures over the FIFO costs of the moves.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

#include "tavlo/db/guid_index.h"
#include "tavlo/db/id_map.h"
#include "tavlo/db/line_revenue.h"
#include "tavlo/db/row_pass.h"
#include "tavlo/db/sale_lines.h"
#include "tavlo/db/sql_cursor.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tavlo::db::posting {

std::vector<InvoiceProfitRow> invoiceProfits(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    // Whole local days: 00:00:00.000 of the first to 23:59:59.999 of the last.
    const QDateTime start(from.date(), QTime(0, 0));
    const QDateTime end(to.date(), QTime(23, 59, 59, 999));
    const SqlArgs period { start, end };
    // SQLite would find each line by an index search and a table read, then sort the lines by head
    // and the heads by date. The heads are kept here by GUID instead and their lines added up in
    // one pass (read inside SQLite's loop, see RowPass): in the order of their row ids either way,
    // as SQLite adds them, so the sums agree to the last bit.
    struct ProfitHead {
        // IDate as SQLite orders it and as the row reads it.
        double order = 0;
        qint64 secs = 0;
        qint64 number = 0;
        int type = 0;
        QString party;
        RevenueHead money;
        double revenue = 0;
        double cost = 0;
        bool hasLines = false;
    };
    const auto whole = [](const RowPass::Cells& r, int column) {
        return r.isInteger(column) ? r.integer(column) : r.value(column).toInt();
    };
    // The parties' names are read once and shared by their documents, as the LEFT JOIN on the
    // party's id gives them: an id kept as anything but a whole number names no party.
    IdMap<QString> partyNames;
    c.each(QStringLiteral("SELECT MID, ANa FROM tblCustSupp"), {}, [&](const SqlCursor& r) {
        if (r.isInteger(0) && !r.isNull(1))
            partyNames[r.integer(0)] = r.value(1).toText();
    });
    GuidIndex<ProfitHead> heads;
    RowPass::run(c,
        QStringLiteral(
            "SELECT tavlo_pass(Guid, IType, INum, IDate, CSid, PrzWithTax, Dis, MatTotal, TaxTotal,"
            " Rate) FROM tblSaleInvoice"
            " WHERE IsDelete = 0 AND IType IN (22, 23) AND IDate >= ?1 AND IDate <= ?2"),
        period, [&](const RowPass::Cells& r) {
            if (!r.isText(0))
                return; // a GUID kept as anything but text matches no line's text
            ProfitHead h;
            h.type = int(whole(r, 1));
            h.number = whole(r, 2);
            h.order = r.real(3);
            h.secs = whole(r, 3);
            if (r.isInteger(4)) {
                if (const QString* name = partyNames.find(r.integer(4)))
                    h.party = *name;
            }
            h.money = RevenueHead { r.integer(5) == 1, r.real(6), r.real(7), r.real(8), r.real(9) };
            heads.add(r.utf8(0), h);
        });
    if (heads.empty())
        return {};

    const bool wholeTable = wholeTableBeatsHeads(c, heads.size());
    const QString lines = wholeTable
        ? QStringLiteral("SELECT tavlo_pass(GUID_Mat, Quant, Price, Dis, TaxTotal, Price1) FROM tblMatMoves"
                         " WHERE IsDelete = 0")
        : QStringLiteral("SELECT tavlo_pass(m.GUID_Mat, m.Quant, m.Price, m.Dis, m.TaxTotal, m.Price1)"
                         " FROM tblSaleInvoice h CROSS JOIN tblMatMoves m ON m.GUID_Mat = h.Guid"
                         " WHERE h.IsDelete = 0 AND h.IType IN (22, 23) AND h.IDate >= ?1 AND h.IDate <= ?2"
                         " AND m.IsDelete = 0");
    GuidLookup lookup(heads);
    RowPass::run(c, lines, wholeTable ? SqlArgs {} : period, [&](const RowPass::Cells& r) {
        if (!r.isText(0))
            return;
        ProfitHead* last = lookup.find(r.utf8(0));
        if (!last)
            return;
        const RevenueLine line { r.real(1), r.real(2), r.real(3), r.real(4) };
        last->revenue += lineRevenue(line, last->money);
        last->cost += line.quant * r.real(5);
        last->hasLines = true;
    });

    struct Ranked {
        std::string_view guid;
        const ProfitHead* head;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(heads.size()));
    heads.forEach([&](std::string_view guid, const ProfitHead& h) {
        if (h.hasLines)
            ranked.push_back(Ranked { guid, &h });
    });
    // Newest first, then the higher number; the GUID settles the rest, as SQLite's grouping leaves it.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.head->order != b.head->order)
            return a.head->order > b.head->order;
        if (a.head->number != b.head->number)
            return a.head->number > b.head->number;
        return a.guid < b.guid;
    });

    std::vector<InvoiceProfitRow> rows;
    rows.reserve(ranked.size());
    for (const Ranked& k : ranked) {
        const ProfitHead& h = *k.head;
        InvoiceProfitRow row;
        row.guid = QString::fromUtf8(k.guid.data(), qsizetype(k.guid.size()));
        row.type = h.type;
        row.number = h.number;
        row.date = QDateTime::fromSecsSinceEpoch(h.secs);
        row.party = h.party;
        row.revenue = h.revenue;
        row.cost = h.cost;
        if (row.type == 23) {
            row.revenue = -row.revenue;
            row.cost = -row.cost;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

StockValueMap fifoStockValue(DbContext& c, std::optional<qint64> mid, const QDateTime& at)
{
    SqlArgs args { at };
    QString oneItem;
    if (mid) {
        oneItem = QStringLiteral(" AND i.MID = ?");
        args.emplace_back(*mid);
    }
    StockValueMap values;
    for (const SqlRow& r : c.select(
             QStringLiteral("SELECT i.MID, i.FBalance, "
                            "CASE WHEN o.Key IS NOT NULL THEN CAST(o.Value AS REAL) "
                            "WHEN COALESCE(p.Price3, 0) > 0 THEN p.Price3 ELSE COALESCE(p.Price1, 0) END, "
                            "mv.q, mv.v "
                            "FROM tblMats i "
                            "LEFT JOIN tblMatPrices p ON p.MID = i.MID "
                            "LEFT JOIN tblTavloMeta o ON o.Key = 'fifoOpen:' || i.MID "
                            "LEFT JOIN (SELECT MID, SUM(Mode * Quant) AS q, SUM(Mode * Quant * Price1) AS v "
                            "FROM tblMatMoves WHERE IsDelete = 0 AND Mode <> 0 "
                            "AND IType IN (20, 21, 22, 23, 120, 122) AND (Vdate IS NULL OR Vdate <= ?) "
                            "GROUP BY MID) mv ON mv.MID = i.MID "
                            "WHERE i.IsMat <> 11%1")
                 .arg(oneItem),
             args)) {
        const double opening = r.at(1).toNumber().value_or(0);
        const double openingCost = r.at(2).toReal(0);
        values.insert(
            r.at(0).toInt(), { opening + r.at(3).toReal(0), opening * openingCost + r.at(4).toReal(0) });
    }
    return values;
}

} // namespace tavlo::db::posting
