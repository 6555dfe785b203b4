// Transfers between stores, in one stage or two through the transit store.
#include "tavlo/core/doc_types.h"
#include "tavlo/db/next_number.h"
#include "tavlo/db/schema/tables.h"
#include "tavlo/db/stock/stock.h"

#include <algorithm>

namespace tavlo::db::stock {

namespace {

// Passed to the write calls as the table a statement changes. The SQL texts spell the same names
// out again, so renaming a table means changing both.
const QString kTransfers = QStringLiteral("tblMatTransfer");
const QString kTransferMoves = QStringLiteral("tblMatMoves");
const QString kTransferStores = QStringLiteral("tblStocks");

// The item's cost basis when a move is written: Price1 of its price row, 0 without one.
double costOf(DbContext& c, qint64 mid)
{
    return c.scalar(QStringLiteral("SELECT Price1 FROM tblMatPrices WHERE MID = ?"), { mid }).toReal(0.0);
}

// The same line for the moves of a receipt or a return.
TransferLineInput lineOf(const TransferLineState& state)
{
    // The quantity stays 0 because transferLeg takes it as an argument of its own and does not
    // read line.qty.
    return { state.item.mid, 0.0, state.unit, state.factor, state.unitId };
}

} // namespace

// Gives each column a quoted name that carries its alias: alias mv and column Ord become mv.Ord AS
// "mv.Ord". Two joined tables that both have a MID then stay apart in one row, and read() picks
// its own columns by the same prefix.
QString prefixedColumns(const TableDescription& table, const QString& alias)
{
    QStringList list;
    for (const ColumnInfo& column : table.columns()) {
        const QString name = alias + QLatin1Char('.') + column.name();
        list << name + QStringLiteral(" AS \"") + name + QLatin1Char('"');
    }
    return list.join(QStringLiteral(", "));
}

// ---- Lookups

qint64 nextTransferNumber(DbContext& c)
{
    // The maximum runs over deleted heads as well, which stay in the table, so their numbers still
    // count.
    return numberAfter(c.scalar(QStringLiteral("SELECT MAX(RNo) AS n FROM tblMatTransfer")),
        QStringLiteral("tblMatTransfer"), QStringLiteral("RNo"));
}

// Takes the live transit store with the lowest WID and creates one if there is none. This lookup
// can therefore write, and the callers here run it inside their transaction.
qint64 transitStoreId(DbContext& c)
{
    const SqlValue found = c.scalar(QStringLiteral(
        "SELECT WID FROM tblStocks WHERE IsTransit = 1 AND IsDelete = 0 ORDER BY WID ASC LIMIT 1"));
    if (!found.isNull())
        return found.toInt();
    return c.insert(
        QStringLiteral("INSERT INTO tblStocks (GUID, WNo, ANa, ENa, IsTransit) VALUES (?, ?, ?, ?, ?)"),
        { newGuid(), QStringLiteral("0"), QStringLiteral("بضاعة في الطريق"),
            QStringLiteral("Goods on the way"), 1 },
        { kTransferStores });
}

// Finds deleted transfers too; callers that must not touch those check isDelete themselves.
std::optional<Transfer> transferByGuid(DbContext& c, const QString& guid)
{
    return selectFirstRow<MatTransfersTable>(
        c, QStringLiteral("SELECT * FROM tblMatTransfer WHERE Guid = ?"), { guid });
}

bool transferHasReceipts(DbContext& c, const Transfer& transfer)
{
    // A one-stage save writes its incoming move straight into wid2, which the query below would
    // count as a receipt.
    if (transfer.twoStage != 1)
        return false;
    // The 32 moves of the save itself lie in the transit store; any other is a receipt or a return.
    return c.scalar(
                QStringLiteral("SELECT COUNT(*) AS n FROM tblMatMoves WHERE GUID_Mat = ? AND IsDelete = 0 "
                               "AND IType = 32 AND WID IN (?, ?)"),
                { transfer.guid, transfer.wid2, transfer.wid })
               .toInt()
        > 0;
}

// Folds the live moves of a transfer into one state per ord. Sending 10, receiving 4 and returning
// the rest leaves six moves, which add up to sent 10, received 4, returned 6 and nothing open. An
// unknown guid gives an empty list.
std::vector<TransferLineState> transferLines(DbContext& c, const QString& guid)
{
    const std::optional<Transfer> transfer = transferByGuid(c, guid);
    if (!transfer)
        return {};
    // The inner join drops a move whose item row is gone. Within an ord the rows come by VID, so
    // the first of them supplies the line's item, unit and factor.
    const SqlRows rows = c.select(QStringLiteral("SELECT ") + prefixedColumns(MatMovesTable::instance(), "mv")
            + QStringLiteral(", ") + prefixedColumns(MatsTable::instance(), "m")
            + QStringLiteral(" FROM tblMatMoves mv JOIN tblMats m ON m.MID = mv.MID "
                             "WHERE mv.GUID_Mat = ? AND mv.IsDelete = 0 ORDER BY mv.Ord ASC, mv.VID ASC"),
        { guid });
    std::vector<TransferLineState> lines;
    for (const SqlRow& row : rows) {
        const MatMove move = MatMovesTable::instance().read(row, QStringLiteral("mv"));
        auto line = std::find_if(
            lines.begin(), lines.end(), [&](const TransferLineState& l) { return l.ord == move.ord; });
        if (line == lines.end()) {
            TransferLineState made;
            made.item = MatsTable::instance().read(row, QStringLiteral("m"));
            made.ord = move.ord;
            made.unit = move.unit;
            made.factor = move.cu;
            made.unitId = move.uid;
            lines.push_back(std::move(made));
            line = lines.end() - 1;
        }
        // The store decides as much as the type does. Moves in or out of the transit store match
        // no branch; without the store test, a receipt of 4 from 10 sent would raise sent to 14.
        if (move.iType == DocCode::TransferOut && move.wid == transfer->wid)
            line->sent += move.quant;
        else if (move.iType == DocCode::TransferIn && move.wid == transfer->wid2)
            line->received += move.quant;
        else if (move.iType == DocCode::TransferIn && move.wid == transfer->wid)
            line->returned += move.quant;
    }
    // Nothing of a one-stage transfer is ever on the way, so received is set to sent and
    // openRest() gives 0.
    if (transfer->twoStage != 1) {
        for (TransferLineState& line : lines)
            line.received = line.sent;
    }
    std::stable_sort(lines.begin(), lines.end(),
        [](const TransferLineState& a, const TransferLineState& b) { return a.ord < b.ord; });
    return lines;
}

// ---- Writes

void transferLeg(DbContext& c, const QString& guid, int type, const TransferLineInput& line, qint64 ord,
    const QDateTime& date, double cost, double quantity, qint64 wid)
{
    // Writes one side of a movement in one store. Callers write an outgoing and an incoming leg
    // with the same ord, cost and quantity, so the goods change store without changing in total.
    // The quantity is passed positive; the direction lies in the type and its mode.
    MatMovesCompanion move;
    move.lnGuid = newGuid();
    move.guidMat = guid;
    move.iType = type;
    move.mid = line.mid;
    move.ord = ord;
    move.vDate = date;
    move.quant = quantity;
    move.price = cost;
    move.unit = line.unit;
    move.cu = line.factor;
    move.uid = line.unitId;
    // Transfer legs keep their type's sign for every item, service items included.
    move.mode = DocType::stockMode(type);
    move.price1 = cost;
    move.wid = wid;
    insertRow(c, move);
}

// Works the flag out afresh from the stored moves, so it must run after the new legs are written
// and in the same transaction. With 10 sent and 4 received it stays 1; receiving the other 6 makes
// it 0.
void updatePending(DbContext& c, const Transfer& transfer)
{
    const std::vector<TransferLineState> lines = transferLines(c, transfer.guid);
    const bool open
        = std::any_of(lines.begin(), lines.end(), [](const TransferLineState& l) { return l.isOpen(); });
    c.execute(QStringLiteral("UPDATE tblMatTransfer SET IsPending = ?, UpdatedAt = ? WHERE Guid = ?"),
        { open ? 1 : 0, QDateTime::currentDateTime(), transfer.guid }, { kTransfers });
}

QString saveTransfer(DbContext& c, const TransferInput& input)
{
    if (input.from == input.to)
        throw TransferArgumentError(QStringLiteral("from == to"));
    return c.transaction([&] {
        std::optional<Transfer> stored;
        if (input.guid)
            stored = transferByGuid(c, *input.guid);
        // Needs its own check ahead of the next one: deleting also marks the moves, so
        // transferHasReceipts would find none and let the save through.
        if (stored && stored->isDelete != 0)
            throw TransferDeletedError(QStringLiteral("deleted"));
        // An edit removes all moves of the transfer and writes them anew, which would wipe out
        // receipts and returns.
        if (stored && transferHasReceipts(c, *stored))
            throw TransferStateError(QStringLiteral("received"));
        // A given guid that matches no row is not used, so the caller has to go on with the
        // returned one.
        const QString guid = stored ? stored->guid : newGuid();
        // Only the incoming leg is diverted to the transit store. The head keeps the real target
        // in wid2, where receiveTransfer later finds it.
        const qint64 into = input.twoStage ? transitStoreId(c) : input.to;
        const int twoStage = input.twoStage ? 1 : 0;

        MatTransfersCompanion head;
        head.rDate = input.date;
        head.rDoc = input.note;
        head.wid = input.from;
        head.wid2 = input.to;
        head.twoStage = twoStage;
        head.isPending = twoStage;
        if (!stored) {
            head.guid = guid;
            head.rNo = nextTransferNumber(c);
            insertRow(c, head);
        } else {
            head.updatedAt = QDateTime::currentDateTime();
            updateRows(c, head, QStringLiteral("Guid = ?"), { guid });
            // The old moves are removed for good, not marked. Since ord starts at 0 again, any
            // left behind would be added to the new lines of the same ord.
            c.execute(
                QStringLiteral("DELETE FROM tblMatMoves WHERE GUID_Mat = ?"), { guid }, { kTransferMoves });
        }

        // Counts written lines only: quantities 5, 0 and 3 get ord 0 for the 5 and ord 1 for the
        // 3. Receipts must therefore use the ord from transferLines, not the position in the
        // input.
        qint64 ord = 0;
        for (const TransferLineInput& line : input.lines) {
            // Also refuses a quantity that is not a number.
            if (!(line.qty > 0.0))
                continue;
            const double cost = costOf(c, line.mid);
            transferLeg(c, guid, DocCode::TransferOut, line, ord, input.date, cost, line.qty, input.from);
            transferLeg(c, guid, DocCode::TransferIn, line, ord, input.date, cost, line.qty, into);
            ++ord;
        }
        return guid;
    });
}

// Books arrivals from the transit store into the target, with quantities keyed by ord in base
// units. Lines not asked for, and keys that match no line, are passed over. An unknown, one-stage
// or deleted transfer is left alone without an error.
void receiveTransfer(DbContext& c, const QString& guid, std::map<qint64, double> quantities, QDateTime date)
{
    c.transaction([&] {
        const std::optional<Transfer> transfer = transferByGuid(c, guid);
        // A deleted transfer has nothing on the way; its head is left as it is.
        if (!transfer || transfer->twoStage != 1 || transfer->isDelete != 0)
            return;
        const qint64 transit = transitStoreId(c);
        // Read once before any leg is written; each ord occurs once in the list, so the legs of
        // one line cannot make another's rest out of date.
        const std::vector<TransferLineState> lines = transferLines(c, guid);
        for (const TransferLineState& line : lines) {
            const auto asked = quantities.find(line.ord);
            if (asked == quantities.end() || !(asked->second > 0.0))
                continue;
            // Caps the request at what is still on the way: with 10 sent and 4 received, asking
            // for 8 takes 6. A closed line gives 0 and gets no moves.
            const double take = std::min(asked->second, line.openRest());
            if (!(take > 0.0))
                continue;
            const double cost = costOf(c, line.item.mid);
            transferLeg(c, guid, DocCode::TransferOut, lineOf(line), line.ord, date, cost, take, transit);
            transferLeg(
                c, guid, DocCode::TransferIn, lineOf(line), line.ord, date, cost, take, transfer->wid2);
        }
        updatePending(c, *transfer);
    });
}

// Sends whatever is still open on each line back to the source store. The incoming leg at wid is
// what transferLines counts as returned, so sent stays as it was: 10 sent and 4 received returns
// 6.
void returnTransferRest(DbContext& c, const QString& guid, QDateTime date)
{
    c.transaction([&] {
        const std::optional<Transfer> transfer = transferByGuid(c, guid);
        if (!transfer || transfer->twoStage != 1 || transfer->isDelete != 0)
            return;
        const qint64 transit = transitStoreId(c);
        const std::vector<TransferLineState> lines = transferLines(c, guid);
        for (const TransferLineState& line : lines) {
            const double rest = line.openRest();
            if (!(rest > 0.0))
                continue;
            const double cost = costOf(c, line.item.mid);
            transferLeg(c, guid, DocCode::TransferOut, lineOf(line), line.ord, date, cost, rest, transit);
            transferLeg(
                c, guid, DocCode::TransferIn, lineOf(line), line.ord, date, cost, rest, transfer->wid);
        }
        updatePending(c, *transfer);
    });
}

// Marks the head and its moves together, so no live move remains under a deleted head. It applies
// to received transfers as well, and the kept head lets a later save notice the deletion.
void deleteTransfer(DbContext& c, const QString& guid)
{
    c.transaction([&] {
        c.execute(QStringLiteral("UPDATE tblMatTransfer SET IsDelete = 1, IsPending = 0, UpdatedAt = ? "
                                 "WHERE Guid = ?"),
            { QDateTime::currentDateTime(), guid }, { kTransfers });
        c.execute(QStringLiteral("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?"), { guid },
            { kTransferMoves });
    });
}

// ---- The list

std::vector<TransferSummary> transferSummaries(DbContext& c)
{
    // Supplies the order of the list and the line counts. Distinct ords are counted because a line
    // has at least two moves, and more after a receipt.
    const SqlRows counts
        = c.select(QStringLiteral("SELECT t.RID AS rid, (SELECT COUNT(DISTINCT m.Ord) FROM tblMatMoves m "
                                  "WHERE m.GUID_Mat = t.Guid AND m.IsDelete = 0) AS n FROM tblMatTransfer t "
                                  "WHERE t.IsDelete = 0 ORDER BY t.Rdate DESC, t.RNo DESC"));
    std::map<qint64, Transfer> byRid;
    for (Transfer& t :
        selectRows<MatTransfersTable>(c, QStringLiteral("SELECT * FROM tblMatTransfer WHERE IsDelete = 0")))
        byRid.emplace(t.rid, std::move(t));
    std::vector<TransferSummary> list;
    list.reserve(counts.size());
    for (const SqlRow& row : counts) {
        const auto it = byRid.find(row.value(QStringLiteral("rid")).toInt());
        // The heads come from a second query; one that only the first query saw is left out.
        if (it != byRid.end())
            list.push_back({ it->second, row.value(QStringLiteral("n")).toInt() });
    }
    return list;
}

} // namespace tavlo::db::stock
