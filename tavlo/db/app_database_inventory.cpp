/*
 * Answers two stock reports over tblMatMoves, each as one job on the worker. The inventory report
 * sums the moves per item, reads unit names, items and prices separately, and joins them in memory
 * by item id. The movement list returns the single moves, newest first. Both skip deleted moves
 * and those with Mode 0, and both leave out types 32 and 33 unless a store is chosen.
 */
#include "tavlo/db/app_database.h"

#include <map>

namespace tavlo::db {

namespace {

// A total at or below this counts as no stock, so neither a rounding remainder nor a negative
// quantity becomes the divisor of a unit value.
constexpr double kNoQuantity = 1e-9;

// Quantities of one item over the counted moves.
struct MovedQuantities {
    // Net quantity of the moves dated before the start.
    double prev = 0;
    // Moves within the period, split by the sign of Mode and both counted upwards: quantity 5 with
    // Mode 1 gives qin 5, quantity 3 with Mode -1 gives qout 3.
    double qin = 0;
    double qout = 0;
    // Net quantity, and its value at the moves' Price1, of the costed types up to the end; moves
    // before the start count too.
    double fq = 0;
    double fv = 0;
};

} // namespace

QFuture<std::vector<InventoryRow>> AppDatabase::inventoryReport(const QDateTime& from, const QDateTime& to,
    qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid)
{
    // Worked out here and captured by value, because the job may run after the referenced dates
    // are gone.
    const QDateTime start = _dayStart(from);
    const QDateTime end = _dayEnd(to);
    return _worker->run([start, end, group, mid, priceType, wid](DbContext& c) {
        // Without a store the transfer legs cancel out across stores and are left out.
        SqlArgs args { start, end };
        QString where = QStringLiteral("IsDelete = 0 AND Mode <> 0 AND ");
        if (wid) {
            where += QStringLiteral("WID = ?3");
            // Must be the third argument, as the condition refers to it by number; the dates are
            // numbered because the query repeats them.
            args.push_back(*wid);
        } else {
            where += QStringLiteral("IType NOT IN (32, 33)");
        }
        std::map<qint64, MovedQuantities> moved;
        // A move without a date is taken as date 0 in prev, fq and fv, but BETWEEN never matches
        // it, so it stays out of qin and qout.
        const SqlRows sums = c.select(
            QStringLiteral(
                "SELECT MID AS mid,"
                " SUM(CASE WHEN COALESCE(Vdate, 0) < ?1 THEN Quant * Mode ELSE 0 END) AS prev,"
                " SUM(CASE WHEN Vdate BETWEEN ?1 AND ?2 AND Mode > 0 THEN Quant * Mode ELSE 0 END) AS qin,"
                " SUM(CASE WHEN Vdate BETWEEN ?1 AND ?2 AND Mode < 0 THEN -Quant * Mode ELSE 0 END) AS qout,"
                " SUM(CASE WHEN COALESCE(Vdate, 0) <= ?2 AND IType IN (20, 21, 22, 23, 120, 122)"
                "  THEN Quant * Mode ELSE 0 END) AS fq,"
                " SUM(CASE WHEN COALESCE(Vdate, 0) <= ?2 AND IType IN (20, 21, 22, 23, 120, 122)"
                "  THEN Quant * Mode * Price1 ELSE 0 END) AS fv"
                " FROM tblMatMoves WHERE %1 GROUP BY MID")
                .arg(where),
            args);
        for (const SqlRow& r : sums) {
            moved[r.value(QStringLiteral("mid")).toInt()]
                = MovedQuantities { r.value(QStringLiteral("prev")).toReal(),
                      r.value(QStringLiteral("qin")).toReal(), r.value(QStringLiteral("qout")).toReal(),
                      r.value(QStringLiteral("fq")).toReal(), r.value(QStringLiteral("fv")).toReal() };
        }

        // Read for a chosen store only; otherwise the item's fBalance serves as the opening.
        const StockMap openings = wid ? openingsIn(c, *wid) : StockMap();

        std::map<qint64, QString> unitNames;
        for (const SqlRow& r : c.select(QStringLiteral("SELECT UID, ANa FROM tblUnits")))
            unitNames[r.value(QStringLiteral("UID")).toInt()] = r.value(QStringLiteral("ANa")).toText();

        QString itemWhere = QStringLiteral("i.IsDelete = 0 AND i.IsMat <> 11");
        SqlArgs itemArgs;
        if (mid) {
            itemWhere += QStringLiteral(" AND i.MID = ?");
            itemArgs.push_back(*mid);
        }
        // -1 selects the items without a category, 0 sets no condition, and another value selects
        // that category.
        if (group == -1) {
            itemWhere += QStringLiteral(" AND i.CATID IS NULL");
        } else if (group != 0) {
            itemWhere += QStringLiteral(" AND i.CATID = ?");
            itemArgs.push_back(group);
        }
        // The LEFT JOIN keeps items that have no price row; their prices are read as 0 below.
        const SqlRows items = c.select(QStringLiteral("SELECT i.*, p.Price1 AS pPrice1, p.Price3 AS pPrice3,"
                                                      " p.Price4 AS pPrice4 FROM tblMats i"
                                                      " LEFT JOIN tblMatPrices p ON p.MID = i.MID"
                                                      " WHERE %1 ORDER BY i.MID")
                                           .arg(itemWhere),
            itemArgs);

        // The FIFO unit value is item-wide over all stores, also when a store is chosen: then the
        // store's sums above do not serve and the item-wide ones are read.
        std::map<qint64, std::pair<double, double>> itemWide;
        std::map<qint64, double> openingCosts;
        if (priceType == 1) {
            openingCosts = fifoOpeningCosts(c);
            if (wid) {
                SqlArgs fifoArgs { end };
                QString fifoSql = QStringLiteral(
                    "SELECT MID AS mid, SUM(Quant * Mode) AS fq, SUM(Quant * Mode * Price1) AS fv FROM "
                    "tblMatMoves"
                    " WHERE IsDelete = 0 AND Mode <> 0 AND IType IN (20, 21, 22, 23, 120, 122)"
                    " AND COALESCE(Vdate, 0) <= ?");
                // Only saves work: sums of other items would never be looked up.
                if (mid) {
                    fifoSql += QStringLiteral(" AND MID = ?");
                    fifoArgs.push_back(*mid);
                }
                for (const SqlRow& r : c.select(fifoSql + QStringLiteral(" GROUP BY MID"), fifoArgs))
                    itemWide[r.value(QStringLiteral("mid")).toInt()]
                        = { r.value(QStringLiteral("fq")).toReal(), r.value(QStringLiteral("fv")).toReal() };
            } else {
                // The first query already covers all stores here, and leaving out types 32 and 33
                // does not alter fq and fv, which count neither.
                for (const auto& [id, q] : moved)
                    itemWide[id] = { q.fq, q.fv };
            }
        }

        std::vector<InventoryRow> out;
        out.reserve(items.size());
        // The items drive the result, so an item without moves still gets a row, with zero
        // quantities.
        for (const SqlRow& r : items) {
            InventoryRow row;
            row.item = MatsTable::instance().read(r);
            const qint64 id = row.item.mid;
            const auto unit = row.item.uid ? unitNames.find(*row.item.uid) : unitNames.end();
            // An item without a uid, or with one not found in tblUnits, shows its own unit text.
            row.unitName = unit != unitNames.end() ? unit->second : row.item.unit;
            row.opening = wid ? openings.value(id, 0.0) : row.item.fBalance;
            const auto m = moved.find(id);
            const MovedQuantities q = m != moved.end() ? m->second : MovedQuantities {};
            row.before = q.prev;
            row.qtyIn = q.qin;
            row.qtyOut = q.qout;

            const double price1 = r.value(QStringLiteral("pPrice1")).toReal(0.0);
            const double price3 = r.value(QStringLiteral("pPrice3")).toReal(0.0);
            if (priceType == 1) {
                // A stored opening cost wins even when it is 0; failing that Price3 is used if
                // positive, else Price1.
                const auto stored = openingCosts.find(id);
                const double openingCost
                    = stored != openingCosts.end() ? stored->second : (price3 > 0 ? price3 : price1);
                const auto w = itemWide.find(id);
                const auto [fq, fv] = w != itemWide.end() ? w->second : std::pair<double, double> { 0, 0 };
                // Average cost of opening and moves together: 10 opening units at 2 and a net 10
                // moved in at 3 give quantity 20, value 50 and unit value 2.5. With a net 10 moved
                // out instead, the quantity is 0 and Price1 is used.
                const double fifoQty = row.item.fBalance + fq;
                const double fifoValue = row.item.fBalance * openingCost + fv;
                row.unitValue = fifoQty > kNoQuantity ? fifoValue / fifoQty : price1;
            } else if (priceType == 3) {
                row.unitValue = price3;
            } else if (priceType == 4) {
                row.unitValue = r.value(QStringLiteral("pPrice4")).toReal(0.0);
            } else {
                row.unitValue = price1;
            }
            out.push_back(std::move(row));
        }
        return out;
    });
}

QFuture<std::vector<StockMoveRow>> AppDatabase::stockMovements(
    const QDateTime& from, const QDateTime& to, std::optional<qint64> mid, std::optional<qint64> wid)
{
    const QDateTime start = _dayStart(from);
    const QDateTime end = _dayEnd(to);
    return _worker->run([start, end, mid, wid](DbContext& c) {
        // The inner join drops moves whose item row is missing, while moves of an item marked
        // deleted stay, as only the move's own IsDelete is tested. Moves without a date never
        // match.
        QString sql
            = QStringLiteral("SELECT mv.Vdate AS d, mv.IType AS t, i.ANa AS name, mv.Quant * mv.Mode AS q,"
                             " mv.WID AS wid FROM tblMatMoves mv JOIN tblMats i ON i.MID = mv.MID"
                             " WHERE mv.IsDelete = 0 AND mv.Mode <> 0 AND mv.Vdate BETWEEN ? AND ?");
        SqlArgs args { start, end };
        // The placeholders are positional, so each argument is added together with its condition,
        // in the order of the text.
        if (mid) {
            sql += QStringLiteral(" AND mv.MID = ?");
            args.push_back(*mid);
        }
        if (wid) {
            sql += QStringLiteral(" AND mv.WID = ?");
            args.push_back(*wid);
        } else {
            sql += QStringLiteral(" AND mv.IType NOT IN (32, 33)");
        }
        // VID settles the order of moves that carry the same date.
        sql += QStringLiteral(" ORDER BY mv.Vdate DESC, mv.VID DESC");
        std::vector<StockMoveRow> out;
        for (const SqlRow& r : c.select(sql, args)) {
            StockMoveRow row;
            row.date = QDateTime::fromSecsSinceEpoch(r.value(QStringLiteral("d")).toInt());
            row.type = int(r.value(QStringLiteral("t")).toInt());
            row.itemName = r.value(QStringLiteral("name")).toText();
            row.quantity = r.value(QStringLiteral("q")).toReal();
            const SqlValue w = r.value(QStringLiteral("wid"));
            // A null store leaves row.wid untouched, so it is not mistaken for store 0.
            if (!w.isNull())
                row.wid = w.toInt();
            out.push_back(std::move(row));
        }
        return out;
    });
}

} // namespace tavlo::db
