/*
 * Checks settlements, the documents that bring stock in line with a count or write goods off. A
 * posting writes a head row in tblMatSettlement and one move per real difference in tblMatMoves;
 * the tests read the head through settlement() and the moves through settlementLines or movesOf,
 * then compare the resulting stock. Deleting marks both as deleted, which takes the quantities
 * back out of stock and lets later moves be costed anew. Counts and write-offs share one number
 * sequence but are watched as separate lists.
 */
#include "stock_docs_fixture.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

class StockCountTest : public StockDocsTest {
protected:
    // Reads the head straight from the table without filtering on IsDelete, so deleted settlements
    // are found too. The guid must exist, as the result is dereferenced unchecked.
    Settlement settlement(const QString& guid)
    {
        return *await(db().run([guid](DbContext& c) {
            return selectFirstRow<SettlementsTable>(
                c, QStringLiteral("SELECT * FROM tblMatSettlement WHERE Guid = ?"), { guid });
        }));
    }
};

TEST_F(StockCountTest, DifferencesBecomeSurplusAndShortageLines)
{
    // Item c is counted as 4 against 4. It has no difference and gets no line, so b follows a with
    // Ord 1 although it was given third.
    const qint64 c = addItem("c");
    const QString guid = await(db().stock().saveStockCount(day, QStringLiteral("جرد"),
        { { a, { 10.0, 7.0 } }, { c, { 4.0, 4.0 } }, { b, { 10.0, 12.5 } } }, branch));

    const Settlement s = settlement(guid);
    EXPECT_EQ(s.sNum, 1);
    // Kind 0 is a count; a write-off is stored with kind 1.
    EXPECT_EQ(s.setKind, 0);
    EXPECT_EQ(s.sDate, day);
    EXPECT_EQ(s.sDoc, "جرد");
    EXPECT_EQ(s.wid, branch);

    struct Line {
        qint64 mid, iType, mode, ord;
        double quant, book, counted, price1;
    };
    // The quantity is stored without a sign and the mode carries the direction. For a, 7 - 10 = -3
    // becomes type 122, mode -1, quantity 3; for b, 12.5 - 10 = 2.5 becomes type 120, mode 1. Item
    // b has no price row, hence price 0.
    const std::vector<Line> expected {
        { a, 122, -1, 0, 3.0, 10.0, 7.0, 4.0 },
        { b, 120, 1, 1, 2.5, 10.0, 12.5, 0.0 },
    };
    const auto lines = await(db().stock().settlementLines(guid));
    // Must stop the test on a mismatch, since the loop indexes expected by the position in lines.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const MatMove& m = lines[i].first;
        EXPECT_EQ(lines[i].second.mid, expected[i].mid);
        EXPECT_EQ(m.mid, expected[i].mid);
        EXPECT_EQ(m.iType, expected[i].iType);
        EXPECT_EQ(m.mode, expected[i].mode);
        EXPECT_EQ(m.ord, expected[i].ord);
        EXPECT_EQ(m.quant, expected[i].quant);
        EXPECT_EQ(m.bookQty, expected[i].book);
        EXPECT_EQ(m.countQty, expected[i].counted);
        EXPECT_EQ(m.wid, branch);
        EXPECT_EQ(m.vDate, day);
        EXPECT_EQ(m.guidMat, guid);
        // The item's Price1, which is also its opening cost.
        EXPECT_EQ(m.price1, expected[i].price1);
    }
    // The branch held nothing, so its stock is now just the differences. The book quantity of 10
    // is taken as the caller gives it, not looked up in the store.
    EXPECT_EQ(stock(a, branch), -3.0);
    EXPECT_EQ(stock(b, branch), 2.5);
    EXPECT_EQ(stock(a, main), 10.0);
}

TEST_F(StockCountTest, AnItemGivenTwiceKeepsItsFirstPlaceAndLastValue)
{
    // Item a is first counted as 9 and then as 6. The 6 wins, giving a shortage of 10 - 6 = 4, but
    // the line stays ahead of b, where a first appeared.
    const QString guid = await(db().stock().saveStockCount(
        day, {}, { { a, { 10.0, 9.0 } }, { b, { 10.0, 8.0 } }, { a, { 10.0, 6.0 } } }));
    const auto lines = await(db().stock().settlementLines(guid));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first.mid, a);
    EXPECT_EQ(lines[0].first.quant, 4.0);
    EXPECT_EQ(lines[1].first.mid, b);
    // No store given: the main store.
    EXPECT_EQ(settlement(guid).wid, main);
    EXPECT_EQ(stock(a, main), 6.0);
}

TEST_F(StockCountTest, CountsAndWriteOffsShareOneNumberSequence)
{
    // A count without differences still writes its head and takes number 1; it just has no moves.
    const QString count1 = await(db().stock().saveStockCount(day, {}, { { a, { 10.0, 10.0 } } }));
    // The quantities 0 and -1 for b are dropped, so only the line for a is written.
    const QString damaged = await(db().stock().saveDamaged(
        day, QStringLiteral("تالف"), { { a, 2.0 }, { b, 0.0 }, { b, -1.0 } }, branch));
    EXPECT_EQ(settlement(count1).sNum, 1);
    EXPECT_EQ(count("tblMatMoves", QStringLiteral("GUID_Mat = '%1'").arg(count1)), 0);

    const Settlement s = settlement(damaged);
    EXPECT_EQ(s.sNum, 2);
    EXPECT_EQ(s.setKind, 1);
    const auto lines = await(db().stock().settlementLines(damaged));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first.iType, 122);
    EXPECT_EQ(lines[0].first.mode, -1);
    EXPECT_EQ(lines[0].first.quant, 2.0);
    EXPECT_EQ(lines[0].first.ord, 0);
    // A write-off compares nothing, so both quantities are null rather than 0.
    EXPECT_FALSE(lines[0].first.bookQty.has_value());
    EXPECT_FALSE(lines[0].first.countQty.has_value());
    EXPECT_EQ(stock(a, branch), -2.0);

    // A deleted settlement keeps its number.
    await(db().stock().deleteSettlement(damaged));
    EXPECT_EQ(await(db().stock().nextSettlementNumber()), 3);
}

TEST_F(StockCountTest, DeletingASettlementTakesItsLinesOutOfStock)
{
    const QString guid = await(db().stock().saveDamaged(day, {}, { { a, 3.0 }, { b, 1.0 } }));
    EXPECT_EQ(stock(a, main), 7.0);
    await(db().stock().deleteSettlement(guid));
    // The head row stays in the table and is only flagged, so it can still be read here.
    EXPECT_EQ(settlement(guid).isDelete, 1);
    EXPECT_EQ(stock(a, main), 10.0);
    EXPECT_EQ(stock(b, main), 10.0);
    EXPECT_TRUE(await(db().stock().settlementLines(guid)).empty());
    // The moves are kept with the flag set as well. They no longer count as stock and
    // settlementLines leaves them out.
    EXPECT_EQ(count("tblMatMoves", "IsDelete = 1"), 2);
}

TEST_F(StockCountTest, AFailedPostingWritesNothing)
{
    // The second item does not exist: its line breaks the item reference.
    EXPECT_ANY_THROW(
        await(db().stock().saveStockCount(day, {}, { { a, { 10.0, 8.0 } }, { 9999, { 0.0, 1.0 } } })));
    EXPECT_EQ(count("tblMatSettlement"), 0);
    EXPECT_EQ(count("tblMatMoves"), 0);
    // The shortage of a would be valid by itself, so empty tables show that a posting is all or
    // nothing. The number is not used up either.
    EXPECT_EQ(await(db().stock().nextSettlementNumber()), 1);
}

TEST_F(StockCountTest, SettlementListsFollowTheirKind)
{
    std::vector<std::vector<Settlement>> counts, writeOffs;
    QObject receiver;
    auto countStream = db().stock().watchSettlements(
        0, &receiver, [&](const std::vector<Settlement>& l) { counts.push_back(l); });
    auto damagedStream = db().stock().watchSettlements(
        1, &receiver, [&](const std::vector<Settlement>& l) { writeOffs.push_back(l); });
    // Both streams must have answered before back() may be called on their vectors.
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return !counts.empty() && !writeOffs.empty(); }));
    EXPECT_TRUE(counts.back().empty());

    // A count without entries is accepted and still writes a head, which is all the list needs.
    const QString older = await(db().stock().saveStockCount(day.addDays(-1), {}, {}));
    const QString newer = await(db().stock().saveStockCount(day, {}, {}));
    const QString damaged = await(db().stock().saveDamaged(day, {}, { { a, 1.0 } }));
    await(db().stock().deleteSettlement(older));
    const auto only = [](const std::vector<Settlement>& l, const QString& guid) {
        return l.size() == 1 && l[0].guid == guid;
    };
    // Each write may bring further answers with in-between lists, so the test waits for the final
    // one. The newer count alone remains, as the older was deleted, and the write-off never shows
    // up among the counts.
    EXPECT_TRUE(tavlo::test::spinUntil([&] { return only(counts.back(), newer); }));
    EXPECT_TRUE(tavlo::test::spinUntil([&] { return only(writeOffs.back(), damaged); }));
    settle(countStream);
    settle(damagedStream);
}

TEST_F(StockCountTest, PostingAndDeletingReCostTheItemsByFifo)
{
    // An item without a price row, bought 2 at 6 and then 5 at 9: its lines are first posted at cost
    // 0 and given their FIFO cost in the same transaction.
    const qint64 c = addItem("c");
    // Inserts a purchase as a raw incoming move into the main store. The days before day set the
    // order in which FIFO uses up the layers.
    const auto buy = [&](int daysBefore, double quantity, double price) {
        exec(QStringLiteral(
                 "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Vdate, Quant, Price, Mode, "
                 "WID) VALUES (?, 'purchase', 20, ?, ?, ?, ?, 1, ?)"),
            { newGuid(), c, day.addDays(-daysBefore), quantity, price, main },
            { QStringLiteral("tblMatMoves") });
    };
    buy(2, 2.0, 6.0);
    buy(1, 5.0, 9.0);
    // Takes 2 from the oldest layer, which uses up the 2 bought at 6.
    const QString damaged = await(db().stock().saveDamaged(day, {}, { { c, 2.0 } }));
    // Dated 60 seconds later so that it comes after the write-off. Of the 7 bought 5 are left, and
    // the shortage of 2 comes from the layer bought at 9.
    const QString counted = await(db().stock().saveStockCount(day.addSecs(60), {}, { { c, { 5.0, 3.0 } } }));
    EXPECT_EQ(movesOf(damaged).at(0).price1, 6.0);
    EXPECT_EQ(movesOf(counted).at(0).price1, 9.0);

    // Without the write-off the count takes the first layer.
    await(db().stock().deleteSettlement(damaged));
    // Deleting an earlier move changes the cost of a line already stored: the 2 at 6 are free
    // again and the count now takes them.
    EXPECT_EQ(movesOf(counted).at(0).price1, 6.0);
}

TEST_F(StockCountTest, ABigCountKeepsEveryLineInPlaceWithItsOwnCost)
{
    // Enough items for the prices to be read, and the moves written, in more than one statement.
    constexpr int kItems = 3100;
    // The recursive query yields 0 to kItems - 1. The 'big' prefix is what later tells these items
    // from those of the fixture.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                        "INSERT INTO tblMats (GUID, ANa) SELECT 'big' || i, 'صنف ' || i FROM n"),
        { kItems }, { QStringLiteral("tblMats") });
    std::vector<qint64> mids;
    for (const SqlRow& r : await(db().run([](DbContext& c) {
             return c.select(QStringLiteral("SELECT MID FROM tblMats WHERE GUID LIKE 'big%' ORDER BY MID"));
         })))
        mids.push_back(r.at(0).toInt());
    ASSERT_EQ(int(mids.size()), kItems);

    // The price rows by the item's place: none, Price1 only, Price1 with Price3, Price1 with Price3 0.
    struct Prices {
        std::optional<double> price1, price3;
    };
    // Depends on the place alone, so that the price setup and the expected costs below agree.
    // Place 2, for example, gives Price1 2 + 2 = 4 and Price3 0.5 + 2 = 2.5.
    const auto pricesOf = [](int i) -> Prices {
        switch (i % 4) {
        case 0:
            return {};
        case 1:
            return { 1.0 + i % 7, std::nullopt };
        case 2:
            return { 2.0 + i % 5, 0.5 + i % 3 };
        default:
            return { 3.0 + i % 11, 0.0 };
        }
    };
    await(db().run([&](DbContext& c) {
        for (int i = 0; i < kItems; ++i) {
            const Prices p = pricesOf(i);
            // Price3 is never set without Price1, so Price1 has a value in this branch too. Places
            // with neither get no price row.
            if (p.price3)
                c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1, Price3) VALUES (?, ?, ?)"),
                    { mids[size_t(i)], *p.price1, *p.price3 }, { QStringLiteral("tblMatPrices") });
            else if (p.price1)
                c.execute(QStringLiteral("INSERT INTO tblMatPrices (MID, Price1) VALUES (?, ?)"),
                    { mids[size_t(i)], *p.price1 }, { QStringLiteral("tblMatPrices") });
        }
    }));

    // Counted from the last item to the first: equal, short by 2 or over by 3.5 in turn; the
    // first item is given again at the end with a new count.
    CountEntries entries;
    // Going backwards makes the order of entry differ from the order of the item ids, so lines
    // sorted by item would be noticed.
    for (int i = kItems - 1; i >= 0; --i)
        entries.push_back({ mids[size_t(i)], { 5.0, i % 3 == 0 ? 5.0 : i % 3 == 1 ? 3.0 : 8.5 } });
    // Place 3099 is divisible by 3 and was first given as equal. The new count of 1 turns it into
    // a shortage of 4, and it has to come first, not last.
    entries.push_back({ mids[size_t(kItems - 1)], { 5.0, 1.0 } });
    const QString guid = await(db().stock().saveStockCount(day, {}, entries, branch));

    struct Line {
        qint64 mid, iType, mode;
        double quant, counted, price1;
    };
    std::vector<Line> expected;
    for (int i = kItems - 1; i >= 0; --i) {
        // Mirrors the entries above with the repeated item already resolved to its last value. The
        // quantities are exact in binary, so comparing them with == is sound.
        const double counted = i == kItems - 1 ? 1.0 : i % 3 == 0 ? 5.0 : i % 3 == 1 ? 3.0 : 8.5;
        if (counted == 5.0)
            continue;
        // Nothing in stock before: either way the line takes the opening cost, Price3 when above 0.
        const Prices p = pricesOf(i);
        // Place 2 costs its Price3 of 2.5. Place 7 has Price3 0 and falls back to Price1, 3 + 7 =
        // 10. Places without prices cost 0.
        const double cost = p.price3 && *p.price3 > 0 ? *p.price3 : p.price1.value_or(0.0);
        const bool shortage = counted < 5.0;
        expected.push_back({ mids[size_t(i)], shortage ? 122 : 120, shortage ? -1 : 1,
            std::abs(counted - 5.0), counted, cost });
    }

    const std::vector<MatMove> moves = movesOf(guid);
    // Of the 3100 items 1033 are equal and write nothing, which leaves 2067 lines.
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        const MatMove& m = moves[i];
        // movesOf sorts by VID, so this also shows that the numbering runs on without a gap or
        // restart from one statement to the next.
        EXPECT_EQ(m.ord, qint64(i));
        EXPECT_EQ(m.mid, expected[i].mid);
        EXPECT_EQ(m.iType, expected[i].iType);
        EXPECT_EQ(m.mode, expected[i].mode);
        EXPECT_EQ(m.quant, expected[i].quant);
        EXPECT_EQ(m.bookQty, 5.0);
        EXPECT_EQ(m.countQty, expected[i].counted);
        EXPECT_EQ(m.price1, expected[i].price1);
        EXPECT_EQ(m.wid, branch);
        EXPECT_EQ(m.vDate, day);
    }
    EXPECT_EQ(stock(mids[size_t(kItems - 1)], branch), -4.0);
    EXPECT_EQ(stock(mids[1], branch), -2.0);
    EXPECT_EQ(stock(mids[2], branch), 3.5);
}

TEST_F(StockCountTest, ItemsInAStoreCarryThatStoresStock)
{
    await(db().stock().saveDamaged(day, {}, { { a, 2.0 } }, branch));
    // Keyed by item, so the comparison does not depend on the order in which the items are
    // returned.
    const auto stocks = [&](std::optional<qint64> wid) {
        std::map<qint64, double> byItem;
        for (const ItemView& item : await(db().stock().allItemsIn(wid)))
            byItem[item.mat.mid] = item.stock;
        return byItem;
    };
    // Item b has no move in the branch and is still listed, with 0.
    EXPECT_EQ(stocks(branch), (std::map<qint64, double> { { a, -2.0 }, { b, 0.0 } }));
    EXPECT_EQ(stocks(main), (std::map<qint64, double> { { a, 10.0 }, { b, 10.0 } }));
    // Here no store means all stores together, 10 - 2 = 8 for a, whereas a posting without a store
    // goes to the main store.
    EXPECT_EQ(stocks(std::nullopt), (std::map<qint64, double> { { a, 8.0 }, { b, 10.0 } }));
}

} // namespace
} // namespace tavlo::db::test
