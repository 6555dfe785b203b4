/*
 * Checks transfers of goods between two stores. A one-stage transfer moves each line straight from
 * source to target, while a two-stage one parks the goods in a transit store until receiveTransfer
 * brings them to the target or returnTransferRest sends the open rest back. Every step is a pair
 * of moves, one out and one in, so the tests follow a transfer by its move count, the stock of the
 * stores involved and the pending flag on its head. Saving with a known guid replaces the moves,
 * but not once goods were received or the transfer was deleted.
 */
#include "stock_docs_fixture.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

class TransferTest : public StockDocsTest {
protected:
    // No guid is set, so saving the result makes a new transfer. Tests that edit one fill in the
    // guid afterwards.
    TransferInput transferOf(std::vector<TransferLineInput> lines, bool twoStage, qint64 from, qint64 to)
    {
        TransferInput in;
        in.date = day;
        in.from = from;
        in.to = to;
        in.lines = std::move(lines);
        in.note = QStringLiteral("ملاحظة");
        in.twoStage = twoStage;
        return in;
    }
    // 5 of item a from the main store to the branch.
    QString sendFive(bool twoStage)
    {
        return await(
            db().stock().saveTransfer(transferOf({ { .mid = a, .qty = 5.0 } }, twoStage, main, branch)));
    }
    // Finds deleted transfers too, which the tests on deletion rely on. The guid must exist, as
    // the result is dereferenced unchecked.
    Transfer head(const QString& guid) { return *await(db().stock().transferByGuid(guid)); }
    qint64 transit() { return await(db().stock().transitStoreId()); }
};

TEST_F(TransferTest, SameSourceAndTargetFailsAndWritesNothing)
{
    for (bool twoStage : { false, true }) {
        TransferInput in = transferOf({ { .mid = a, .qty = 5.0 } }, twoStage, main, main);
        try {
            await(db().stock().saveTransfer(in));
            ADD_FAILURE() << "saved";
        } catch (const TransferArgumentError& e) {
            EXPECT_EQ(e.message(), "from == to");
        }
        try {
            // Calls the inner function directly, so the check has to hold there as well and not
            // just at the outer call.
            await(db().run([this, in](DbContext& c) { return stock::saveTransfer(c, in); }));
            ADD_FAILURE() << "saved";
        } catch (const TransferArgumentError&) {
        }
    }
    // The fixture's opening quantities are not kept in tblMatMoves, so an untouched database has
    // no rows there.
    EXPECT_EQ(count("tblMatTransfer"), 0);
    EXPECT_EQ(count("tblMatMoves"), 0);
    // Not even the transit store was made.
    EXPECT_EQ(count("tblStocks", "IsTransit = 1"), 0);
}

TEST_F(TransferTest, OneStageWritesAnOutAndAnInLegPerLine)
{
    // Lines with a quantity of 0 or below are dropped and the rest numbered without gaps, so b
    // with 3 gets Ord 1. The factor of 12 is recorded with the line but does not multiply the
    // quantity: 5 stays 5.
    const QString guid = await(db().stock().saveTransfer(transferOf(
        {
            { .mid = a, .qty = 5.0, .unit = 2, .factor = 12.0, .unitId = 7 },
            { .mid = b, .qty = 0.0 },
            { .mid = b, .qty = 3.0 },
            { .mid = b, .qty = -1.0 },
        },
        false, main, branch)));

    const Transfer t = head(guid);
    EXPECT_EQ(t.rNo, 1);
    EXPECT_EQ(t.rDate, day);
    EXPECT_EQ(t.rDoc, "ملاحظة");
    EXPECT_EQ(t.wid, main);
    EXPECT_EQ(t.wid2, branch);
    EXPECT_EQ(t.twoStage, 0);
    EXPECT_EQ(t.isPending, 0);

    struct Leg {
        qint64 iType, mid, ord, wid, mode;
        double quant, cost;
    };
    // Both legs of a line share its Ord and cost, the out leg (33) written before the in leg (32).
    // The cost is 4 for a and 0 for b, which has no price row.
    const std::vector<Leg> expected {
        { 33, a, 0, main, -1, 5.0, 4.0 },
        { 32, a, 0, branch, 1, 5.0, 4.0 },
        { 33, b, 1, main, -1, 3.0, 0.0 },
        { 32, b, 1, branch, 1, 3.0, 0.0 },
    };
    const std::vector<MatMove> moves = movesOf(guid);
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        const MatMove& m = moves[i];
        EXPECT_EQ(m.iType, expected[i].iType);
        EXPECT_EQ(m.mid, expected[i].mid);
        EXPECT_EQ(m.ord, expected[i].ord);
        EXPECT_EQ(m.wid, expected[i].wid);
        EXPECT_EQ(m.mode, expected[i].mode);
        EXPECT_EQ(m.quant, expected[i].quant);
        EXPECT_EQ(m.price, expected[i].cost);
        EXPECT_EQ(m.price1, expected[i].cost);
        EXPECT_EQ(m.vDate, day);
        EXPECT_FALSE(m.bookQty.has_value());
    }
    EXPECT_EQ(moves[0].unit, 2);
    EXPECT_EQ(moves[0].cu, 12.0);
    EXPECT_EQ(moves[0].uid, 7);
    // Index 2 is the out leg of b, whose line named no unit id: it is stored as null.
    EXPECT_FALSE(moves[2].uid.has_value());

    EXPECT_EQ(stock(a, main), 5.0);
    EXPECT_EQ(stock(a, branch), 5.0);
    EXPECT_EQ(stock(b, main), 7.0);
    EXPECT_EQ(stock(b, branch), 3.0);
    // The legs cancel out, -5 + 5 = 0. The opening 10 that the figures per store include is not
    // part of this one.
    EXPECT_EQ(await(db().stock().stockOf(a)), 0.0);

    // A one-stage line is received in full as it is sent.
    const auto lines = await(db().stock().transferLines(guid));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].item.mid, a);
    EXPECT_EQ(lines[0].unit, 2);
    EXPECT_EQ(lines[0].factor, 12.0);
    EXPECT_EQ(lines[0].unitId, 7);
    for (const auto& line : lines) {
        EXPECT_EQ(line.received, line.sent);
        EXPECT_EQ(line.returned, 0.0);
        EXPECT_FALSE(line.isOpen());
    }
    EXPECT_EQ(lines[1].sent, 3.0);
}

TEST_F(TransferTest, SavingAgainKeepsNumberAndGuidAndReplacesTheMoves)
{
    // Takes number 1 and stays untouched, so the test can tell that the edit below changes only
    // the second transfer.
    const QString first = sendFive(false);
    const QString guid = sendFive(false);
    ASSERT_NE(first, guid);
    // Changes the item, the quantity and the direction at once, so any move left over from the
    // first save would show in the stock.
    TransferInput edit = transferOf({ { .mid = b, .qty = 2.0 } }, false, branch, main);
    edit.guid = guid;
    edit.note = QStringLiteral("edited");
    EXPECT_EQ(await(db().stock().saveTransfer(edit)), guid);

    const Transfer t = head(guid);
    EXPECT_EQ(t.rNo, 2);
    EXPECT_EQ(t.rDoc, "edited");
    EXPECT_EQ(t.wid, branch);
    // The count does not filter on IsDelete: an edit really removes the old moves, whereas
    // deleting a transfer only flags them.
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1'").arg(guid)), 2);
    EXPECT_EQ(stock(a, main), 5.0); // only the first transfer's 5 left
    // The source may go below zero; a transfer is not held back by missing stock.
    EXPECT_EQ(stock(b, branch), -2.0);
    EXPECT_EQ(stock(b, main), 12.0);

    // A guid that names no transfer is not used: the transfer is new.
    edit.guid = QStringLiteral("no-such-guid");
    const QString fresh = await(db().stock().saveTransfer(edit));
    EXPECT_NE(fresh, "no-such-guid");
    EXPECT_EQ(head(fresh).rNo, 3);
}

TEST_F(TransferTest, TwoStageGoesThroughTransitAndReceivingIsCutToTheOpenRest)
{
    const QString guid = sendFive(true);
    const qint64 way = transit();
    const Store transitStore = *await(db().stock().storeById(way));
    EXPECT_EQ(transitStore.aNa, "بضاعة في الطريق");
    EXPECT_EQ(transitStore.eNa, "Goods on the way");
    EXPECT_EQ(transitStore.wNo, "0");
    EXPECT_EQ(transitStore.isTransit, 1);
    EXPECT_EQ(head(guid).isPending, 1);
    EXPECT_EQ(stock(a, main), 5.0);
    EXPECT_EQ(stock(a, branch), 0.0);
    EXPECT_EQ(stock(a, way), 5.0);
    // Nothing has reached the branch yet, but as the target of an open transfer it already counts
    // as used.
    EXPECT_EQ(await(db().stock().storeUses(branch)), QStringList { "pending" });
    EXPECT_EQ(await(db().stock().storeUses(main)), (QStringList { "moves", "opening", "pending" }));
    // The transit store is not listed and the next two-stage transfer reuses it.
    for (const Store& s : await(db().stock().stores()))
        EXPECT_NE(s.wid, way);
    // Puts another 5 of a into transit, which must still be there after the first transfer is
    // received.
    sendFive(true);
    EXPECT_EQ(count("tblStocks", "IsTransit = 1"), 1);

    const QDateTime later = day.addDays(1);
    await(db().stock().receiveTransfer(guid, { { 0, 7.0 }, { 9, 3.0 } }, later));
    const auto lines = await(db().stock().transferLines(guid));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].sent, 5.0);
    EXPECT_EQ(lines[0].received, 5.0);
    EXPECT_EQ(lines[0].returned, 0.0);
    EXPECT_EQ(head(guid).isPending, 0);
    EXPECT_EQ(stock(a, branch), 5.0);
    EXPECT_EQ(stock(a, way), 5.0); // the second transfer's goods
    const std::vector<MatMove> moves = movesOf(guid);
    // Two moves from sending and two from receiving: out of transit, then into the branch.
    // Receiving carries its own date but keeps the cost of 4.
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[2].wid, way);
    EXPECT_EQ(moves[2].iType, 33);
    EXPECT_EQ(moves[3].wid, branch);
    EXPECT_EQ(moves[3].vDate, later);
    EXPECT_EQ(moves[3].price1, 4.0);

    // Closed: receiving and returning write nothing.
    await(db().stock().receiveTransfer(guid, { { 0, 1.0 } }, later));
    await(db().stock().returnTransferRest(guid, later));
    EXPECT_EQ(movesOf(guid).size(), 4u);
}

TEST_F(TransferTest, ReceivePartThenReturnTheRestThenItCanOnlyBeDeleted)
{
    const QString guid = sendFive(true);
    const qint64 way = transit();
    // Negative and missing quantities count as 0.
    await(db().stock().receiveTransfer(guid, { { 0, -3.0 } }, day));
    // Lines missing from the map are not received in full by default; an empty map does nothing.
    await(db().stock().receiveTransfer(guid, {}, day));
    EXPECT_EQ(movesOf(guid).size(), 2u);

    // Leaves 5 - 2 = 3 on the way, so the transfer stays pending.
    await(db().stock().receiveTransfer(guid, { { 0, 2.0 } }, day));
    EXPECT_EQ(head(guid).isPending, 1);
    EXPECT_EQ(stock(a, branch), 2.0);
    EXPECT_EQ(stock(a, way), 3.0);

    await(db().stock().returnTransferRest(guid, day));
    const auto lines = await(db().stock().transferLines(guid));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].sent, 5.0);
    EXPECT_EQ(lines[0].received, 2.0);
    EXPECT_EQ(lines[0].returned, 3.0);
    EXPECT_EQ(head(guid).isPending, 0);
    // After sending, 5 were left in the main store; the returned 3 bring it to 8.
    EXPECT_EQ(stock(a, main), 8.0);
    EXPECT_EQ(stock(a, branch), 2.0);
    EXPECT_EQ(stock(a, way), 0.0);

    // A later save fails with the state error and changes nothing.
    const Transfer before = head(guid);
    // Saving would replace all moves, but this transfer already has a receipt and a return built
    // on them.
    TransferInput again = transferOf({ { .mid = b, .qty = 1.0 } }, false, main, branch);
    again.guid = guid;
    try {
        await(db().stock().saveTransfer(again));
        ADD_FAILURE() << "saved";
    } catch (const TransferStateError& e) {
        EXPECT_EQ(e.message(), "received");
    }
    // Compares the whole head, so a failed save that had already changed the note or a store would
    // be noticed.
    EXPECT_EQ(head(guid), before);
    EXPECT_EQ(movesOf(guid).size(), 6u);

    // Deleting takes every move with it, receipts and returns included.
    await(db().stock().deleteTransfer(guid));
    const Transfer gone = head(guid);
    EXPECT_EQ(gone.isDelete, 1);
    EXPECT_EQ(gone.isPending, 0);
    EXPECT_TRUE(movesOf(guid).empty());
    // All six moves, two each from sending, receiving and returning, stay in the table with the
    // delete flag set.
    EXPECT_EQ(movesOf(guid, false).size(), 6u);
    EXPECT_EQ(stock(a, main), 10.0);
    EXPECT_EQ(stock(a, branch), 0.0);
    EXPECT_TRUE(await(db().stock().transferLines(guid)).empty());
}

TEST_F(TransferTest, ARestBelowTheToleranceCountsAsClosed)
{
    const QString guid = sendFive(true);
    // Leaves 5e-10 open, which is treated as nothing: the transfer closes, and the return that
    // follows adds no moves to the four.
    await(db().stock().receiveTransfer(guid, { { 0, 5.0 - 5e-10 } }, day));
    EXPECT_EQ(head(guid).isPending, 0);
    await(db().stock().returnTransferRest(guid, day));
    EXPECT_EQ(movesOf(guid).size(), 4u);
}

TEST_F(TransferTest, ADeletedTransferIsNotSavedAgain)
{
    const QString guid = sendFive(false);
    await(db().stock().deleteTransfer(guid));
    const Transfer before = head(guid);

    TransferInput again = transferOf({ { .mid = a, .qty = 1.0 } }, false, main, branch);
    again.guid = guid;
    // A deleted transfer cannot be brought back by saving. Its guid is still known, so it does not
    // become a new transfer either, as it would with an unknown guid.
    EXPECT_THROW(await(db().stock().saveTransfer(again)), TransferDeletedError);
    EXPECT_EQ(head(guid), before);
    EXPECT_TRUE(movesOf(guid).empty());
    EXPECT_EQ(stock(a, main), 10.0);
    EXPECT_EQ(stock(a, branch), 0.0);
}

TEST_F(TransferTest, ReceivingOrReturningWithoutATwoStageTransferWritesNothing)
{
    const QString oneStage = sendFive(false);
    const QString twoStage = sendFive(true);
    await(db().stock().deleteTransfer(twoStage));
    const Transfer deleted = head(twoStage);
    // Three ways to have nothing open: received as it was sent, deleted while pending, and never
    // saved. None of them is an error.
    for (const QString& guid : { oneStage, twoStage, QStringLiteral("unknown") }) {
        await(db().stock().receiveTransfer(guid, { { 0, 5.0 } }, day));
        await(db().stock().returnTransferRest(guid, day));
    }
    // Two legs for each transfer. The flagged ones of the deleted transfer are included, as the
    // count does not filter them.
    EXPECT_EQ(count("tblMatMoves"), 4);
    EXPECT_EQ(head(twoStage), deleted);
    EXPECT_EQ(head(oneStage).isPending, 0);
}

TEST_F(TransferTest, TheListShowsLiveTransfersNewestFirstAndNumbersStayTaken)
{
    const auto save = [&](const QDateTime& date, std::vector<TransferLineInput> lines) {
        TransferInput in = transferOf(std::move(lines), false, main, branch);
        in.date = date;
        return await(db().stock().saveTransfer(in));
    };
    // one and two share a date, three is a day earlier though saved after them, and four is a day
    // later. This keeps the order by date apart from the order of saving.
    const QString one = save(day, { { .mid = a, .qty = 1.0 }, { .mid = b, .qty = 1.0 } });
    const QString two = save(day, { { .mid = a, .qty = 1.0 } });
    const QString three = save(day.addDays(-1), { { .mid = a, .qty = 1.0 } });
    const QString four = save(day.addDays(1), { { .mid = a, .qty = 1.0 } });

    std::vector<std::vector<TransferSummary>> answers;
    QObject receiver;
    auto stream = db().stock().watchTransfers(
        &receiver, [&](const std::vector<TransferSummary>& list) { answers.push_back(list); });
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !answers.empty(); }));
    std::vector<std::pair<QString, qint64>> got;
    for (const TransferSummary& s : answers.back())
        got.emplace_back(s.transfer.guid, s.lines);
    // The date decides first, and on the same date the later saved one leads, so two comes before
    // one. The figure counts lines, not moves: one has 2 lines but 4 moves.
    EXPECT_EQ(
        got, (std::vector<std::pair<QString, qint64>> { { four, 1 }, { two, 1 }, { one, 2 }, { three, 1 } }));

    // Deleting the highest number: it leaves the list, its number stays taken.
    answers.clear();
    await(db().stock().deleteTransfer(four));
    // The answers were cleared before the deletion, so this can match only a list that arrived
    // since. The check for emptiness must come first, as back() needs an element.
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !answers.empty() && answers.back().size() == 3; }));
    EXPECT_EQ(head(save(day, { { .mid = a, .qty = 1.0 } })).rNo, 5);
    // The save just above may have set the watched query running again, so the stream is not
    // simply left to go out of scope.
    settle(stream);
}

} // namespace
} // namespace tavlo::db::test
