/*
 * Checks the reports that sum stock moves per item: profit, answers to item attributes, inventory
 * with its value, and the list of movements. Tests write items and lines through the fixture's
 * helpers, run a report for May 2024, and compare it with figures worked out by hand or with a
 * plain SQL statement over the same rows. The recurring rules are that transfers between stores
 * (types 32 and 33) count only when one store is asked for, that undated moves belong before the
 * period, and that deleted moves and moves with Mode 0 are left out of stock.
 */
#include "report_fixture.h"

#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/reports/reports_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/db/x_answer.h"

namespace tavlo::db::test {
namespace {

class ItemReportTest : public ReportTest {
protected:
    // The reports take these as whole days: tests below count a move at 23:59:59 on May 31 and
    // leave out a sale at 23:59:59 on April 30.
    const QDateTime from = at(2024, 5, 1);
    const QDateTime to = at(2024, 5, 31);

    // Also used for returns, by passing type 23.
    QString sale(int type = 22, QDateTime date = at(2024, 5, 5))
    {
        return addInvoice({ .type = type, .date = date });
    }
    // Puts price type and store first because most tests vary those; the report itself takes group
    // and item before them.
    std::vector<InventoryRow> inventory(int priceType = 0, std::optional<qint64> wid = std::nullopt,
        qint64 group = 0, std::optional<qint64> mid = std::nullopt)
    {
        return await(db().reports().inventoryReport(from, to, group, mid, priceType, wid));
    }
    // Returns a pointer into the given rows, or null when the item is not listed. The rows must
    // outlive the pointer, so a caller that keeps it has to hold the vector in a variable.
    static const InventoryRow* rowOf(const std::vector<InventoryRow>& rows, qint64 mid)
    {
        for (const InventoryRow& r : rows) {
            if (r.item.mid == mid)
                return &r;
        }
        return nullptr;
    }
};

TEST_F(ItemReportTest, ItemProfitNetsReturnsAndOrdersByProfit)
{
    const qint64 good = addItem(QStringLiteral("رابح"));
    const qint64 loss = addItem(QStringLiteral("خاسر"));
    const qint64 early = addItem(QStringLiteral("قديم"));
    const qint64 gone = addItem(ItemSpec { .name = QStringLiteral("محذوف"), .isDelete = 1 });
    const QString s = sale();
    // Profits here are 30 - 18 = 12 for the first item, 5 - 8 = -3 for the second and 4 - 1 = 3
    // for the deleted one. The return below takes 10 of revenue and 6 of cost off the first,
    // leaving 20 - 12 = 8, so the order is 8, 3, -3.
    addLine({ .doc = s, .mid = good, .quant = 3, .price = 10, .price1 = 6 });
    addLine({ .doc = s, .mid = loss, .quant = 1, .price = 5, .price1 = 8 });
    addLine({ .doc = s, .mid = gone, .quant = 1, .price = 4, .price1 = 1 });
    const QString r = sale(23);
    addLine({ .doc = r, .type = 23, .mid = good, .quant = 1, .price = 10, .price1 = 6 });
    // One second before the period starts, so this item must not get a row at all.
    addLine({ .doc = sale(22, at(2024, 4, 30, 23, 59, 59)), .mid = early, .quant = 1, .price = 100 });

    const auto rows = await(db().reports().itemProfit(from, to));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].item.mid, good);
    EXPECT_DOUBLE_EQ(rows[0].quantity, 2);
    EXPECT_DOUBLE_EQ(rows[0].revenue, 20);
    EXPECT_DOUBLE_EQ(rows[0].cost, 12);
    // A deleted item still shows its sales.
    EXPECT_EQ(rows[1].item.mid, gone);
    EXPECT_EQ(rows[2].item.mid, loss);
    EXPECT_DOUBLE_EQ(rows[2].profit(), -3);
}

TEST_F(ItemReportTest, ItemProfitReadsItemsInChunks)
{
    // More items than one statement may bind.
    const QString s = sale();
    // Item and line are written in pairs, as the line needs the MID just returned. The price is
    // the loop counter, which gives each item its own revenue from 0 to 1202.
    await(db().transaction([&](DbContext& c) {
        for (int i = 0; i < 1203; ++i) {
            const qint64 mid
                = c.insert(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES (?, 'x')"), { newGuid() });
            c.execute(QStringLiteral(
                          "INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Price, Mode, Vdate) "
                          "VALUES (?, ?, 22, ?, 1, ?, -1, ?)"),
                { newGuid(), s, mid, double(i), at(2024, 5, 5) });
        }
    }));
    const auto rows = await(db().reports().itemProfit(from, to));
    ASSERT_EQ(rows.size(), 1203u);
    // The order must hold over the whole result and not just inside one chunk: the last item
    // written comes first and the one priced 0 comes last.
    EXPECT_DOUBLE_EQ(rows.front().revenue, 1202);
    EXPECT_DOUBLE_EQ(rows.back().revenue, 0);
}

TEST_F(ItemReportTest, AttributeReportNamesChoicesAndSkipsDeletedAttributes)
{
    const qint64 size = insert(
        "INSERT INTO tblXCenter (GUID, ANa, Type) VALUES (?, 'المقاس', 1)", { newGuid() }, "tblXCenter");
    const qint64 colour = insert(
        "INSERT INTO tblXCenter (GUID, ANa, Type) VALUES (?, 'اللون', 2)", { newGuid() }, "tblXCenter");
    // Marked as deleted, so the answer given for it below must produce no row.
    const qint64 dropped
        = insert("INSERT INTO tblXCenter (GUID, ANa, Type, IsDelete) VALUES (?, 'قديم', 1, 1)", { newGuid() },
            "tblXCenter");
    const qint64 big = insert("INSERT INTO tblXCenterDetails (GUID, XId, ANa) VALUES (?, ?, 'كبير')",
        { newGuid(), size }, "tblXCenterDetails");
    const qint64 small
        = insert("INSERT INTO tblXCenterDetails (GUID, XId, ANa, IsDelete) VALUES (?, ?, 'صغير', 1)",
            { newGuid(), size }, "tblXCenterDetails");
    const auto answers = [](std::vector<XAnswer> a) { return XAnswer::encode(a); };

    const qint64 mid = addItem();
    // Rate 2 doubles what the lines of this invoice bring in. The first line is 2 x 10 less its
    // own discount of 4, so 16, or 32 after the rate; the discount of 50 on the head would change
    // that if it were spread over the lines.
    const QString s = addInvoice({ .date = at(2024, 5, 5), .dis = 50, .matTotal = 100, .rate = 2 });
    // The head discount does not enter this revenue; the rate does.
    addLine({ .doc = s,
        .mid = mid,
        .quant = 2,
        .price = 10,
        .dis = 4,
        .xCenter = answers({ { size, 1, "big?", big }, { colour, 2, "أحمر", 0 }, { dropped, 1, "x", 0 } }) });
    // The stored text is empty, but the choice still exists, so its present name is shown. The
    // same holds for "big?" above, and both lines fall into one row: quantity 2 + 1 = 3, revenue
    // 32 + 20.
    addLine({ .doc = s, .mid = mid, .quant = 1, .price = 10, .xCenter = answers({ { size, 1, "", big } }) });
    // A deleted choice shows the stored text; an empty text shows nothing.
    addLine({ .doc = s,
        .mid = mid,
        .quant = 5,
        .price = 1,
        .xCenter = answers({ { size, 1, "صغير جداً", small }, { colour, 2, "", 0 } }) });
    // A return at the default rate: it takes 1 off the quantity of 2 and 3 off the revenue of 32
    // for the same colour.
    const QString r = addInvoice({ .type = 23, .date = at(2024, 5, 6) });
    addLine({ .doc = r,
        .type = 23,
        .mid = mid,
        .quant = 1,
        .price = 3,
        .xCenter = answers({ { colour, 2, "أحمر", 0 } }) });
    // An answer cell that cannot be parsed adds nothing and must not make the report fail.
    addLine({ .doc = s, .mid = mid, .quant = 9, .price = 9, .xCenter = QStringLiteral("not json") });

    const auto rows = await(db().reports().xCenterReport(from, to));
    ASSERT_EQ(rows.size(), 3u);
    // "اللون" sorts before "المقاس"; within one attribute the larger quantity first.
    EXPECT_EQ(rows[0].attribute, "اللون");
    EXPECT_EQ(rows[0].answer, "أحمر");
    EXPECT_DOUBLE_EQ(rows[0].quantity, 1);
    EXPECT_DOUBLE_EQ(rows[0].revenue, 32 - 3);
    EXPECT_EQ(rows[1].attribute, "المقاس");
    EXPECT_EQ(rows[1].answer, "صغير جداً");
    EXPECT_DOUBLE_EQ(rows[1].quantity, 5);
    EXPECT_EQ(rows[2].answer, "كبير");
    EXPECT_DOUBLE_EQ(rows[2].quantity, 3);
    EXPECT_DOUBLE_EQ(rows[2].revenue, 32 + 20);
}

// Opening 10 at cost 5 (stored), a purchase of 10 at 7, a sale of 15 at 17/3: 5 left worth 35.
TEST_F(ItemReportTest, InventoryValuesByItemWideFifoAtThePeriodEnd)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 mid = addItem(ItemSpec { .fBalance = 10 });
    // Price3 is 6 here, and it would value the opening stock if no opening cost were stored. The
    // next call stores 5, which must win.
    setPrices(mid, 4, 6, 9);
    await(db().posting().setOpeningCost(mid, 5));
    addLine({ .type = 20, .mid = mid, .quant = 10, .price1 = 7, .date = at(2024, 4, 20), .wid = branch });
    // FIFO uses up the 10 at 5 and then 5 of the 10 at 7, so the 15 sold cost 85, or 17/3 each. Of
    // the 120 that came in, 35 remains for 5 units, hence the unit value of 7.
    addLine({ .type = 22, .mid = mid, .quant = 15, .price1 = 17.0 / 3, .date = at(2024, 5, 10) });
    // After the period: not in the value.
    addLine({ .type = 20, .mid = mid, .quant = 100, .price1 = 1000, .date = at(2024, 6, 1) });

    // The unit value is worked out for the item as a whole, so asking for one store must not
    // change it, although the quantities do change.
    for (const std::optional<qint64> wid : { std::optional<qint64>(), std::optional<qint64>(branch) }) {
        SCOPED_TRACE(wid.value_or(0));
        const InventoryRow* r = nullptr;
        // Kept in a variable because the row pointer refers into it.
        const auto rows = inventory(1, wid);
        ASSERT_TRUE((r = rowOf(rows, mid)));
        EXPECT_NEAR(r->unitValue, 7, 1e-9);
    }
    const auto all = inventory(1);
    const InventoryRow& r = *rowOf(all, mid);
    EXPECT_DOUBLE_EQ(r.opening, 10);
    // Stock moved before the period, here the April purchase of 10; the opening balance is
    // reported apart and not added in.
    EXPECT_DOUBLE_EQ(r.before, 10);
    EXPECT_DOUBLE_EQ(r.qtyIn, 0);
    EXPECT_DOUBLE_EQ(r.qtyOut, 15);
    EXPECT_NEAR(r.value(), 35, 1e-9);
    // In the branch: only its purchase, and no opening there.
    const auto inBranch = inventory(1, branch);
    EXPECT_DOUBLE_EQ(rowOf(inBranch, mid)->opening, 0);
    EXPECT_DOUBLE_EQ(rowOf(inBranch, mid)->before, 10);
    EXPECT_DOUBLE_EQ(rowOf(inBranch, mid)->qtyOut, 0);
}

// The sums per item agree with the grouped statement that defines them, on every kind of move:
// dated before, in and after the period, undated, both signs, FIFO and other types, transfer legs,
// deleted moves, moves without stock effect, and per store.
TEST_F(ItemReportTest, InventorySumsAgreeWithTheGroupedDefinition)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 a = addItem(ItemSpec { .fBalance = 3 });
    const qint64 b = addItem();
    setPrices(a, 4, 6, 9);
    struct Move {
        int type;
        qint64 mid;
        double quant;
        double price1;
        std::optional<QDateTime> date;
        bool inBranch = false;
        // Left empty, the helper picks the sign that goes with the type; 0 makes a move that does
        // not touch stock.
        std::optional<int> mode {};
        int isDelete = 0;
    };
    // For item a with no store given, the moves before May are 10 plus the undated 1.5, the moves
    // in are 5 + 1 and the moves out are 4. With the opening 3 that leaves 16.5, the quantity used
    // for the FIFO value at the end. Two moves sit on the very first and last second of the
    // period, and one starts just after it, to catch a bound that is off by one.
    const Move moves[] = {
        { 20, a, 10, 7, at(2024, 4, 20) },
        { 20, a, 5, 8, at(2024, 5, 1, 0), true },
        { 22, a, 4, 7.5, at(2024, 5, 31, 23, 59, 59) },
        { 23, a, 1, 7.5, at(2024, 5, 12) },
        { 21, a, 2, 7, at(2024, 6, 1, 0) },
        { 120, a, 1.5, 7, std::nullopt },
        { 122, b, 2, 3, at(2024, 5, 3), true },
        { 33, a, 3, 7, at(2024, 5, 2) },
        { 32, a, 3, 7, at(2024, 5, 2), true },
        { 22, b, 9, 3, at(2024, 5, 4), false, std::nullopt, 1 },
        { 20, b, 6, 3, at(2024, 5, 4), false, 0 },
        { 20, b, 7, 2, at(2024, 3, 1) },
    };
    for (const Move& m : moves)
        addLine({ .type = m.type,
            .mid = m.mid,
            .quant = m.quant,
            .price1 = m.price1,
            .mode = m.mode,
            .date = m.date,
            .wid = m.inBranch ? std::optional<qint64>(branch) : std::nullopt,
            .isDelete = m.isDelete });

    for (const std::optional<qint64> wid :
        { std::optional<qint64>(), std::optional<qint64>(mainStore), std::optional<qint64>(branch) }) {
        SCOPED_TRACE(wid.value_or(0));
        SqlArgs args { at(2024, 5, 1, 0), at(2024, 5, 31, 23, 59, 59) };
        // Over all stores the two legs of a transfer cancel out, but counting them would raise
        // both the moves in and the moves out. With a store given they are real moves for that
        // store, so the filter is replaced and not extended.
        QString where = QStringLiteral("IType NOT IN (32, 33)");
        if (wid) {
            where = QStringLiteral("WID = ?3");
            // Added only together with the condition that uses ?3, so the number of arguments
            // matches the statement.
            args.push_back(*wid);
        }
        // COALESCE turns a null date into 0, which places undated moves before the period. BETWEEN
        // is not true for a null date, so the same moves stay out of both period sums.
        const SqlRows expected = await(db().run([=](DbContext& c) {
            return c.select(
                QStringLiteral("SELECT MID AS mid,"
                               " SUM(CASE WHEN COALESCE(Vdate, 0) < ?1 THEN Quant * Mode ELSE 0 END) AS prev,"
                               " SUM(CASE WHEN Vdate BETWEEN ?1 AND ?2 AND Mode > 0 THEN Quant * Mode ELSE 0 "
                               "END) AS qin,"
                               " SUM(CASE WHEN Vdate BETWEEN ?1 AND ?2 AND Mode < 0 THEN -Quant * Mode ELSE "
                               "0 END) AS qout"
                               " FROM tblMatMoves WHERE IsDelete = 0 AND Mode <> 0 AND %1 GROUP BY MID")
                    .arg(where),
                args);
        }));
        const auto rows = inventory(1, wid);
        ASSERT_FALSE(expected.empty());
        for (const SqlRow& e : expected) {
            // The item must have a row in the report whenever the statement finds moves for it in
            // this store.
            const InventoryRow* r = rowOf(rows, e.value(QStringLiteral("mid")).toInt());
            ASSERT_TRUE(r);
            EXPECT_NEAR(r->before, e.value(QStringLiteral("prev")).toReal(), 1e-9);
            EXPECT_NEAR(r->qtyIn, e.value(QStringLiteral("qin")).toReal(), 1e-9);
            EXPECT_NEAR(r->qtyOut, e.value(QStringLiteral("qout")).toReal(), 1e-9);
        }
        // Item-wide FIFO value at the period end, whatever the store: opening 3 at Price3 6, then
        // +10 x 7, +5 x 8, -4 x 7.5, +1 x 7.5 and the undated +1.5 x 7.
        const double fq = 3 + 10 + 5 - 4 + 1 + 1.5;
        // The value adds up to 116 for 16.5 units, about 7.03 each. The sale leaves at its own
        // stored cost of 7.5, and the move in June is not part of it.
        const double fv = 3 * 6 + 70 + 40 - 30 + 7.5 + 10.5;
        EXPECT_NEAR(rowOf(rows, a)->unitValue, fv / fq, 1e-9);
    }
}

TEST_F(ItemReportTest, InventoryUnitValueByPriceType)
{
    const qint64 priced = addItem(ItemSpec { .fBalance = 0 });
    setPrices(priced, 4, 6, 9);
    const qint64 bare = addItem();
    // Type 1 is the cost, which has no quantity to work from here and so gives the first price, 4.
    // Types 3 and 4 give the second and third price, and 2 and 0 give the first one again.
    const struct {
        int priceType;
        double priced;
    } cases[] = { { 1, 4 }, { 3, 6 }, { 4, 9 }, { 2, 4 }, { 0, 4 } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.priceType);
        const auto rows = inventory(k.priceType);
        // No FIFO quantity: the cost type falls back to Price1; no price row reads 0.
        EXPECT_DOUBLE_EQ(rowOf(rows, priced)->unitValue, k.priced);
        EXPECT_DOUBLE_EQ(rowOf(rows, bare)->unitValue, 0);
    }
}

TEST_F(ItemReportTest, InventoryOpeningCostFallsBackToLastPurchasePrice)
{
    const qint64 mid = addItem(ItemSpec { .fBalance = 4 });
    setPrices(mid, 2, 3, 9);
    // No opening cost is stored, so the 4 opening units are valued at Price3, which is 3, and not
    // at Price1, which is 2. The row pointer is used within the same expression, while the
    // temporary rows still exist.
    EXPECT_DOUBLE_EQ(rowOf(inventory(1), mid)->unitValue, 3);
}

TEST_F(ItemReportTest, InventoryLeavesTransfersOutWithoutAStore)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 mid = addItem();
    addLine({ .type = 20, .mid = mid, .quant = 8, .date = at(2024, 4, 1) });
    // The two legs of one transfer: 3 leave the main store and 3 enter the branch.
    addLine({ .type = 33, .mid = mid, .quant = 3, .date = at(2024, 5, 2) });
    addLine({ .type = 32, .mid = mid, .quant = 3, .date = at(2024, 5, 2), .wid = branch });
    // Undated: before the period, never in or out.
    addLine({ .type = 120, .mid = mid, .quant = 2, .date = std::nullopt });
    addLine({ .type = 22, .mid = mid, .quant = 1, .isDelete = 1 });

    // Before the period the main store has 8 plus the undated 2. Without a store the transfer
    // shows nowhere; with one, each store sees its own leg, as 3 out of the main store or 3 into
    // the branch.
    const struct {
        std::optional<qint64> wid;
        double before, in, out;
    } cases[] = { { std::nullopt, 10, 0, 0 }, { mainStore, 10, 0, 3 }, { branch, 0, 3, 0 } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.wid.value_or(0));
        const auto rows = inventory(0, k.wid);
        const InventoryRow* r = rowOf(rows, mid);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->before, k.before);
        EXPECT_DOUBLE_EQ(r->qtyIn, k.in);
        EXPECT_DOUBLE_EQ(r->qtyOut, k.out);
    }
}

TEST_F(ItemReportTest, InventoryPicksItemsByGroupAndItemAndNamesUnits)
{
    const qint64 unit = insert(
        "INSERT INTO tblUnits (GUID, ANa, IsDelete) VALUES (?, 'كيس', 1)", { newGuid() }, "tblUnits");
    const qint64 group = insert(
        "INSERT INTO tblMatCategory (GUID, ANa) VALUES (?, 'مجموعة')", { newGuid() }, "tblMatCategory");
    // The item has both a unit row and an older unit text of its own. The name of the row must
    // win; the text serves an item that has no unit row, like the next one.
    const qint64 inGroup = addItem(ItemSpec { .catId = group, .uid = unit, .unit = QStringLiteral("قديم") });
    const qint64 loose = addItem(ItemSpec { .unit = QStringLiteral("علبة") });
    // This item and the deleted one below must not appear in any of the lists, including those
    // that ask for all groups.
    addItem(ItemSpec { .isMat = 11 });
    addItem(ItemSpec { .isDelete = 1 });

    const auto mids = [](const std::vector<InventoryRow>& rows) {
        std::vector<qint64> out;
        for (const InventoryRow& r : rows)
            out.push_back(r.item.mid);
        return out;
    };
    // Group 0 means all items, -1 means items without a group, and another value means that group.
    EXPECT_EQ(mids(inventory(0, std::nullopt, 0)), (std::vector<qint64> { inGroup, loose }));
    EXPECT_EQ(mids(inventory(0, std::nullopt, -1)), (std::vector<qint64> { loose }));
    EXPECT_EQ(mids(inventory(0, std::nullopt, group)), (std::vector<qint64> { inGroup }));
    EXPECT_EQ(mids(inventory(0, std::nullopt, 0, loose)), (std::vector<qint64> { loose }));
    const auto rows = inventory();
    // A deleted unit still names the item's unit.
    EXPECT_EQ(rowOf(rows, inGroup)->unitName, "كيس");
    EXPECT_EQ(rowOf(rows, loose)->unitName, "علبة");
}

TEST_F(ItemReportTest, StockMovementsListDatedMovesNewestFirst)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 mid = addItem(QStringLiteral("سكر"));
    const qint64 other = addItem(QStringLiteral("أرز"));
    // Over all stores just this purchase and the sale of the other item remain. The transfer legs,
    // the undated move, the one in June and the one with Mode 0 drop out for different reasons, so
    // a lost filter shows up as an extra row.
    addLine({ .type = 20, .mid = mid, .quant = 8, .date = at(2024, 5, 1) });
    addLine({ .type = 33, .mid = mid, .quant = 3, .date = at(2024, 5, 2) });
    addLine({ .type = 32, .mid = mid, .quant = 3, .date = at(2024, 5, 2), .wid = branch });
    addLine({ .type = 22, .mid = other, .quant = 2, .date = at(2024, 5, 3) });
    addLine({ .type = 120, .mid = mid, .quant = 2, .date = std::nullopt });
    addLine({ .type = 20, .mid = mid, .quant = 1, .date = at(2024, 6, 1) });
    addLine({ .type = 22, .mid = mid, .quant = 1, .mode = 0, .date = at(2024, 5, 4) });

    const auto summary = [](const StockMoveList& rows) {
        std::vector<std::pair<int, double>> out;
        for (const StockMoveRow& r : rows)
            out.emplace_back(r.type, r.quantity);
        return out;
    };
    using Moves = std::vector<std::pair<int, double>>;
    const auto all = await(db().reports().stockMovements(from, to, std::nullopt, std::nullopt));
    EXPECT_EQ(summary(all), (Moves { { 22, -2 }, { 20, 8 } }));
    EXPECT_EQ(all[0].itemName, "أرز");
    EXPECT_EQ(all[0].date, at(2024, 5, 3));
    EXPECT_EQ(all[0].wid, mainStore);
    // With the main store given, its leg of the transfer appears as -3 and comes before the older
    // purchase. Quantities carry the sign of their effect on stock.
    EXPECT_EQ(summary(await(db().reports().stockMovements(from, to, mid, mainStore))),
        (Moves { { 33, -3 }, { 20, 8 } }));
    EXPECT_EQ(summary(await(db().reports().stockMovements(from, to, mid, branch))), (Moves { { 32, 3 } }));
}

// The movements come out of the dated index for all items and out of the item's index for one
// item; either way the list is newest first, then highest VID first, as SQLite orders it.
class StockMovementsOrderTest : public ReportTest {
protected:
    // (seconds, type, quantity, store) of each row, as the list gives them.
    using Seen = std::vector<std::tuple<qint64, int, double, qint64>>;

    static Seen seenOf(const StockMoveList& rows)
    {
        Seen out;
        for (const StockMoveRow& r : rows)
            out.emplace_back(r.date.toSecsSinceEpoch(), r.type, r.quantity, r.wid.value_or(-1));
        return out;
    }

    // Builds the expected list with one plain statement, leaving both the filters and the order to
    // SQLite. It must keep the report's rules: a change to what the report counts has to be made
    // here as well.
    Seen bySql(
        const QDateTime& from, const QDateTime& to, std::optional<qint64> mid, std::optional<qint64> wid)
    {
        // The cast cuts the date to whole seconds for the comparison, while the ORDER BY below
        // still sorts by the date as stored.
        QString sql = QStringLiteral("SELECT CAST(Vdate AS INTEGER), IType, Quant * Mode, COALESCE(WID, -1)"
                                     " FROM tblMatMoves WHERE IsDelete = 0 AND Mode <> 0"
                                     " AND Vdate BETWEEN ? AND ?");
        // Widens the period to whole days, since the given times may fall in the middle of a day.
        SqlArgs args { from.date().startOfDay(), to.date().endOfDay() };
        if (mid) {
            sql += QStringLiteral(" AND MID = ?");
            args.push_back(*mid);
        }
        if (wid) {
            sql += QStringLiteral(" AND WID = ?");
            args.push_back(*wid);
        } else {
            // Transfer legs are left out unless a store is asked for, as in the report.
            sql += QStringLiteral(" AND IType NOT IN (32, 33)");
        }
        sql += QStringLiteral(" ORDER BY Vdate DESC, VID DESC");
        return await(db().run([=](DbContext& c) {
            Seen out;
            for (const SqlRow& r : c.select(sql, args))
                out.emplace_back(r.at(0).toInt(), int(r.at(1).toInt()), r.at(2).toReal(), r.at(3).toInt());
            return out;
        }));
    }
};

TEST_F(StockMovementsOrderTest, EveryReadGivesTheNewestFirstThenTheLastWritten)
{
    const qint64 branch = await(db().stock().saveStore({ .aNa = QStringLiteral("فرع") }));
    const qint64 a = addItem(QStringLiteral("سكر"));
    const qint64 b = addItem(QStringLiteral("أرز"));
    // Written out of date order: back-dated documents, lines sharing one date on both items, a
    // date with a fraction of a second stored as REAL, and moves outside the period or uncounted.
    const QDateTime noon = at(2024, 5, 10, 12);
    addLine({ .type = 20, .mid = a, .quant = 9, .date = noon });
    addLine({ .type = 22, .mid = b, .quant = 1, .date = at(2024, 5, 20) });
    addLine({ .type = 22, .mid = a, .quant = 2, .date = noon });
    addLine({ .type = 20, .mid = b, .quant = 5, .date = at(2024, 5, 2) });
    addLine({ .type = 23, .mid = a, .quant = 1, .date = noon, .wid = branch });
    addLine({ .type = 33, .mid = a, .quant = 4, .date = at(2024, 5, 15) });
    addLine({ .type = 32, .mid = a, .quant = 4, .date = at(2024, 5, 15), .wid = branch });
    addLine({ .type = 22, .mid = b, .quant = 3, .date = noon });
    addLine({ .type = 20, .mid = a, .quant = 7, .date = at(2024, 6, 2) });
    addLine({ .type = 22, .mid = a, .quant = 1, .mode = 0, .date = noon });
    addLine({ .type = 22, .mid = b, .quant = 8, .date = noon, .isDelete = 1 });
    // Copies the noon sale of 3 as a move of 6 dated one second later. The quantity in the WHERE
    // picks out that single line, because the item also has sales of 1 and 8. Being the last one
    // written and yet older than the sale of May 20, it shows that the date decides before the VID
    // does.
    await(db().run([b](DbContext& c) {
        c.execute(
            QStringLiteral("INSERT INTO tblMatMoves (LnGuid, GUID_Mat, IType, MID, Quant, Mode, Vdate, WID)"
                           " SELECT ?, 'doc', 21, ?, 6, -1, Vdate + 1, WID FROM tblMatMoves"
                           " WHERE MID = ? AND IType = 22 AND Quant = 3"),
            { newGuid(), b, b }, { QStringLiteral("tblMatMoves") });
    }));

    const QDateTime from = at(2024, 5, 1);
    const QDateTime to = at(2024, 5, 31);
    // The cases cover both ways in, by date for all items and by item for one. The seven rows over
    // all stores are three of the first item and four of the other; the transfer legs join in only
    // where a store is named, which is why the main store also gives three.
    const struct {
        const char* name;
        std::optional<qint64> mid;
        std::optional<qint64> wid;
        size_t rows;
    } cases[] = {
        { "all items, all stores", std::nullopt, std::nullopt, 7 },
        { "all items, the branch", std::nullopt, branch, 2 },
        { "one item, all stores", a, std::nullopt, 3 },
        { "one item, the main store", a, mainStore, 3 },
        { "the other item", b, std::nullopt, 4 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Seen expected = bySql(from, to, k.mid, k.wid);
        // Fixes the size of the expected list by hand, so the two lists cannot agree merely by
        // both being empty or short.
        ASSERT_EQ(expected.size(), k.rows);
        EXPECT_EQ(seenOf(await(db().reports().stockMovements(from, to, k.mid, k.wid))), expected);
    }
    // The second after noon comes before noon, and on noon the last written line first.
    const auto all = await(db().reports().stockMovements(from, to, std::nullopt, std::nullopt));
    // Must hold before the first five rows are copied below, as the copy would otherwise run past
    // the end.
    ASSERT_EQ(all.size(), 7u);
    const Seen seen = seenOf(all);
    const Seen top(seen.begin(), seen.begin() + 5);
    const qint64 noonSecs = noon.toSecsSinceEpoch();
    // At noon the lines were written in the order 9, 2, 1 and 3, so they come back as 3, 1 and 2;
    // the 9 would be the sixth row. The items and stores alternate here, so sorting by either of
    // them would break the order.
    EXPECT_EQ(top,
        (Seen { { at(2024, 5, 20).toSecsSinceEpoch(), 22, -1, mainStore },
            { noonSecs + 1, 21, -6, mainStore }, { noonSecs, 22, -3, mainStore }, { noonSecs, 23, 1, branch },
            { noonSecs, 22, -2, mainStore } }));
}

} // namespace
} // namespace tavlo::db::test
