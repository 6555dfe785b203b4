#include "tavlo/db/ledger/ledger.h"
#include "tavlo/db/posting/posting.h"
#include "tavlo/db/reports/reports.h"
#include "tavlo/db/stock/stock.h"

#include "tavlo/db/id_map.h"
#include "tavlo/db/row_pass.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/sql_cursor.h"
#include "tavlo/db/stock_move_list.h"

#include <algorithm>
#include <map>

namespace tavlo::db::reports {

namespace {

constexpr double kNoQuantity = 1e-9;

// Quantities of one item over the counted moves.
struct MovedQuantities {
    double prev = 0;
    double qin = 0;
    double qout = 0;
    double fq = 0;
    double fv = 0;
};

bool countsForFifo(qint64 type)
{
    return type == 20 || type == 21 || type == 22 || type == 23 || type == 120 || type == 122;
}

// The sums per item over the moves that `where` keeps, for the period from `start` to `end`:
//   prev  Quant x Mode of the moves dated before the period or without date,
//   qin   Quant x Mode of the moves dated in the period with Mode > 0,
//   qout  -Quant x Mode of those with Mode < 0,
//   fq/fv Quant x Mode (x Price1) of the purchase, sale, count and write-off moves not dated
//         after the period end (no date counts as 0).
// SQLite would group a million moves by sorting them, or walk them in item order through the
// (MID, WID) index with a random read each; one pass in table order, with the sums kept per item
// here, is several times faster. A date that is neither a number nor NULL compares above every
// number in SQLite, so such a move adds to no sum here either. The cells are read inside SQLite's
// loop (see RowPass).
IdMap<MovedQuantities> movedPerItem(
    DbContext& c, const QString& where, const SqlArgs& args, const QDateTime& start, const QDateTime& end)
{
    const double lo = double(start.toSecsSinceEpoch());
    const double hi = double(end.toSecsSinceEpoch());
    IdMap<MovedQuantities> moved;
    moved.denseUpTo(c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(-1));
    RowPass::run(c,
        QStringLiteral("SELECT tavlo_pass(MID, Vdate, Mode, Quant, Price1, IType) FROM tblMatMoves WHERE ")
            + where,
        args, [&](const RowPass::Cells& r) {
            const bool undated = r.isNull(1);
            if (!undated && !r.isNumber(1))
                return;
            const double date = undated ? 0 : r.real(1);
            const double mode = r.real(2);
            const double moves = r.real(3) * mode;
            MovedQuantities& q = moved[r.integer(0)];
            if (date < lo)
                q.prev += moves;
            if (!undated && date >= lo && date <= hi) {
                if (mode > 0)
                    q.qin += moves;
                else if (mode < 0)
                    q.qout += -r.real(3) * mode;
            }
            if (date <= hi && countsForFifo(r.integer(5))) {
                q.fq += moves;
                q.fv += moves * r.real(4);
            }
        });
    return moved;
}

} // namespace

std::vector<InventoryRow> inventoryReport(DbContext& c, const QDateTime& from, const QDateTime& to,
    qint64 group, std::optional<qint64> mid, int priceType, std::optional<qint64> wid)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    // Without a store the transfer legs cancel out across stores and are left out.
    SqlArgs args;
    QString where = QStringLiteral("IsDelete = 0 AND Mode <> 0 AND ");
    if (wid) {
        where += QStringLiteral("WID = ?");
        args.push_back(*wid);
    } else {
        where += QStringLiteral("IType NOT IN (32, 33)");
    }
    const IdMap<MovedQuantities> moved = movedPerItem(c, where, args, start, end);

    const stock::StockMap openings = wid ? stock::openingsIn(c, *wid) : stock::StockMap();

    std::map<qint64, QString> unitNames;
    for (const SqlRow& r : c.select(QStringLiteral("SELECT UID, ANa FROM tblUnits")))
        unitNames[r.value(QStringLiteral("UID")).toInt()] = r.value(QStringLiteral("ANa")).toText();

    QString itemWhere = QStringLiteral("i.IsDelete = 0 AND i.IsMat <> 11");
    SqlArgs itemArgs;
    if (mid) {
        itemWhere += QStringLiteral(" AND i.MID = ?");
        itemArgs.push_back(*mid);
    }
    if (group == -1) {
        itemWhere += QStringLiteral(" AND i.CATID IS NULL");
    } else if (group != 0) {
        itemWhere += QStringLiteral(" AND i.CATID = ?");
        itemArgs.push_back(group);
    }
    const SqlRows items = c.select(QStringLiteral("SELECT i.*, p.Price1 AS pPrice1, p.Price3 AS pPrice3,"
                                                  " p.Price4 AS pPrice4 FROM tblMats i"
                                                  " LEFT JOIN tblMatPrices p ON p.MID = i.MID"
                                                  " WHERE %1 ORDER BY i.MID")
                                       .arg(itemWhere),
        itemArgs);

    // The FIFO unit value is item-wide over all stores, also when a store is chosen: then the
    // store's sums above do not serve and the item-wide ones are read.
    IdMap<MovedQuantities> itemWide;
    std::map<qint64, double> openingCosts;
    if (priceType == 1) {
        openingCosts = posting::fifoOpeningCosts(c);
        if (wid) {
            QString fifoWhere
                = QStringLiteral("IsDelete = 0 AND Mode <> 0 AND IType IN (20, 21, 22, 23, 120, 122)");
            SqlArgs fifoArgs;
            if (mid) {
                fifoWhere += QStringLiteral(" AND MID = ?");
                fifoArgs.push_back(*mid);
            }
            itemWide = movedPerItem(c, fifoWhere, fifoArgs, start, end);
        }
    }
    const IdMap<MovedQuantities>& fifoSums = wid ? itemWide : moved;

    std::vector<InventoryRow> out;
    out.reserve(items.size());
    for (const SqlRow& r : items) {
        InventoryRow row;
        row.item = MatsTable::instance().read(r);
        const qint64 id = row.item.mid;
        const auto unit = row.item.uid ? unitNames.find(*row.item.uid) : unitNames.end();
        row.unitName = unit != unitNames.end() ? unit->second : row.item.unit;
        row.opening = wid ? openings.value(id, 0.0) : row.item.fBalance;
        const MovedQuantities* m = moved.find(id);
        const MovedQuantities q = m ? *m : MovedQuantities {};
        row.before = q.prev;
        row.qtyIn = q.qin;
        row.qtyOut = q.qout;

        const double price1 = r.value(QStringLiteral("pPrice1")).toReal(0.0);
        const double price3 = r.value(QStringLiteral("pPrice3")).toReal(0.0);
        if (priceType == 1) {
            const auto stored = openingCosts.find(id);
            const double openingCost
                = stored != openingCosts.end() ? stored->second : (price3 > 0 ? price3 : price1);
            const MovedQuantities* w = fifoSums.find(id);
            const double fq = w ? w->fq : 0.0;
            const double fv = w ? w->fv : 0.0;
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
}

StockMoveList stockMovements(DbContext& c, const QDateTime& from, const QDateTime& to,
    std::optional<qint64> mid, std::optional<qint64> wid)
{
    const QDateTime start = ledger::dayStart(from);
    const QDateTime end = ledger::dayEnd(to);
    // A year holds a million moves: SQLite would sort them all in a temporary tree and look up
    // each one's item, so the moves are read as they lie in the dated index (see RowPass for the
    // read) and the names once per item; moves that come in another order are sorted here.
    StockMoveList list;
    // Every move looks up its item: a plain array by id stays in the processor's cache where a
    // hashed one costs a wait on memory per move.
    IdMap<quint32> names;
    if (!mid)
        names.denseUpTo(c.scalar(QStringLiteral("SELECT MAX(MID) FROM tblMats")).toInt(-1));
    c.each(mid ? QStringLiteral("SELECT MID, ANa FROM tblMats WHERE MID = ?")
               : QStringLiteral("SELECT MID, ANa FROM tblMats"),
        mid ? SqlArgs { *mid } : SqlArgs {}, [&](const SqlCursor& r) {
            if (r.isInteger(0))
                names[r.integer(0)] = list.addName(r.value(1).toText());
        });

    QString sql
        = QStringLiteral("SELECT tavlo_pass(VID, Vdate, IType, MID, Quant * Mode, WID) FROM tblMatMoves"
                         " WHERE IsDelete = 0 AND Mode <> 0 AND Vdate BETWEEN ? AND ?");
    SqlArgs args { start, end };
    if (mid) {
        sql += QStringLiteral(" AND MID = ?");
        args.push_back(*mid);
    }
    if (wid) {
        sql += QStringLiteral(" AND WID = ?");
        args.push_back(*wid);
    } else {
        sql += QStringLiteral(" AND IType NOT IN (32, 33)");
    }
    // The join with the items: a move whose item is missing is not listed.
    const auto moveOf = [&](const RowPass::Cells& r) -> std::optional<StockMoveList::Move> {
        const quint32* name = r.isInteger(3) ? names.find(r.integer(3)) : nullptr;
        if (!name)
            return std::nullopt;
        StockMoveList::Move m;
        // BETWEEN keeps only numbers.
        m.date = r.real(1);
        m.type = qint32(r.isInteger(2) ? r.integer(2) : r.value(2).toInt());
        m.name = *name;
        m.quantity = r.isNull(4) ? 0.0 : r.value(4).toReal();
        if (!r.isNull(5))
            m.wid = r.isInteger(5) ? r.integer(5) : r.value(5).toInt();
        return m;
    };
    // The dated index gives the moves oldest first, then by VID (unique, so the order is total),
    // and the list keeps them as they come. The first move out of that order stops the pass, and
    // a second one sorts them here.
    struct OutOfOrder { };
    double lastDate = 0;
    qint64 lastVid = 0;
    try {
        RowPass::run(c, sql, args, [&](const RowPass::Cells& r) {
            const std::optional<StockMoveList::Move> m = moveOf(r);
            if (!m)
                return;
            const qint64 vid = r.integer(0);
            if (!list.empty() && !(lastDate < m->date || (lastDate == m->date && lastVid < vid)))
                throw OutOfOrder {};
            lastDate = m->date;
            lastVid = vid;
            list.append(*m);
        });
        return list;
    } catch (const OutOfOrder&) {
    }
    struct Keyed {
        qint64 vid;
        StockMoveList::Move move;
    };
    std::vector<Keyed> moves;
    RowPass::run(c, sql, args, [&](const RowPass::Cells& r) {
        if (const std::optional<StockMoveList::Move> m = moveOf(r))
            moves.push_back({ r.integer(0), *m });
    });
    std::sort(moves.begin(), moves.end(), [](const Keyed& a, const Keyed& b) {
        if (a.move.date != b.move.date)
            return a.move.date < b.move.date;
        return a.vid < b.vid;
    });
    list.clearMoves();
    for (const Keyed& k : moves)
        list.append(k.move);
    return list;
}

} // namespace tavlo::db::reports
