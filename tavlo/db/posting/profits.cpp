// Invoice profits and the FIFO stock value: read-only figures over the FIFO costs of the moves.
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/schema/tables.h"

namespace tavlo::db::posting {

std::vector<InvoiceProfitRow> invoiceProfits(DbContext& c, const QDateTime& from, const QDateTime& to)
{
    // Whole local days: 00:00:00.000 of the first to 23:59:59.999 of the last.
    const QDateTime start(from.date(), QTime(0, 0));
    const QDateTime end(to.date(), QTime(23, 59, 59, 999));
    std::vector<InvoiceProfitRow> rows;
    for (const SqlRow& r :
        c.select(QStringLiteral("SELECT h.Guid, h.IType, h.INum, h.IDate, c.ANa, "
                                "SUM(%1) AS revenue, SUM(m.Quant * m.Price1) AS cost "
                                "FROM tblSaleInvoice h "
                                "JOIN tblMatMoves m ON m.GUID_Mat = h.Guid AND m.IsDelete = 0 "
                                "LEFT JOIN tblCustSupp c ON c.MID = h.CSid "
                                "WHERE h.IsDelete = 0 AND h.IType IN (22, 23) "
                                "AND h.IDate >= ? AND h.IDate <= ? "
                                "GROUP BY h.Guid ORDER BY h.IDate DESC, h.INum DESC")
                     .arg(lineRevenueSql(QStringLiteral("m"), QStringLiteral("h"))),
            { start, end })) {
        InvoiceProfitRow row;
        row.guid = r.at(0).toText();
        row.type = int(r.at(1).toInt());
        row.number = r.at(2).toInt();
        row.date = QDateTime::fromSecsSinceEpoch(r.at(3).toInt());
        row.party = r.at(4).isNull() ? QString() : r.at(4).toText();
        row.revenue = r.at(5).toReal(0);
        row.cost = r.at(6).toReal(0);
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
        const double opening = r.at(1).toReal(0);
        const double openingCost = r.at(2).toReal(0);
        values.insert(
            r.at(0).toInt(), { opening + r.at(3).toReal(0), opening * openingCost + r.at(4).toReal(0) });
    }
    return values;
}

} // namespace tavlo::db::posting
