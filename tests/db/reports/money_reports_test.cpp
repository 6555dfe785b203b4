/*
 * Checks the money reports against small sets of documents whose totals can be worked out by hand:
 * gross profit, the period summary, today's figures and the comparison by day, week or month. A
 * test writes heads, lines and vouchers through the ReportTest fixture, then reads a report and
 * compares the figures. Across the tests, types 22 and 23 act as sale and sale return, 20 and 21
 * as purchase and purchase return; howBill 1 is cash and 2 is on account. Amounts of 999 and 1000
 * mark rows that must stay out, so one that slips in shows in the total.
 */
#include "report_fixture.h"
#include "tavlo/db/reports/reports_db.h"

namespace tavlo::db::test {
namespace {

class MoneyReportTest : public ReportTest { };

// qty 2 x 50, line discount 10, prices with tax (line tax 5), head discount 17 on 170, cost 30.
TEST_F(MoneyReportTest, LineProfitFollowsTheNetRevenueRuleAndTurnsOnReturns)
{
    // Worked through: 2 x 50 less 10 less the 5 of tax is 85, and the head discount of 17 on 165 +
    // 5 = 170 takes a tenth, leaving 76.5. The cost is 2 x 30 = 60, so the profit is 16.5. A
    // return gives the same figures with the sign turned.
    const struct {
        int type;
        double revenue;
        double profit;
    } cases[] = { { 22, 76.5, 16.5 }, { 23, -76.5, -16.5 } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        // Both cases share one database, so the lines of the case before have to go, or itemProfit
        // would list two items. The last argument names the written table, the notice by which a
        // kept summary is dropped.
        exec("DELETE FROM tblMatMoves", {}, { "tblMatMoves" });
        const qint64 mid = addItem();
        const QString doc = addInvoice(
            { .type = k.type, .lTotal = 153, .dis = 17, .matTotal = 165, .taxTotal = 5, .przWithTax = 1 });
        addLine({ .doc = doc,
            .type = k.type,
            .mid = mid,
            .quant = 2,
            .price = 50,
            .dis = 10,
            .taxTotal = 5,
            .price1 = 30 });
        // The same profit is read by three routes, the bare profit, the summary and the per-item
        // report, and all must agree.
        EXPECT_NEAR(await(profit(at(2024, 5, 5, 0), at(2024, 5, 5, 23, 59, 59))), k.profit, 1e-9);
        EXPECT_NEAR(await(freshSummary(at(2024, 5, 5), at(2024, 5, 5))).grossProfit, k.profit, 1e-9);
        const auto rows = await(db().reports().itemProfit(at(2024, 5, 5), at(2024, 5, 5)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(rows[0].revenue, k.revenue, 1e-9);
        EXPECT_NEAR(rows[0].profit(), k.profit, 1e-9);
    }
}

TEST_F(MoneyReportTest, ProfitUsesTheRateAsStoredAndSkipsDeletedAndOtherLines)
{
    const qint64 mid = addItem();
    // With rate 2 the price of 10 gives a revenue of 20, while the cost of 15 is taken as stored.
    // Multiplying the cost as well would give 20 - 30 = -10.
    const QString usd = addInvoice({ .rate = 2 });
    addLine({ .doc = usd, .mid = mid, .quant = 1, .price = 10, .price1 = 15 }); // 20 - 15
    // A deleted head shuts out its live line, and a deleted line is shut out under a live head, so
    // both flags have to be tested.
    const QString gone = addInvoice({ .isDelete = 1 });
    addLine({ .doc = gone, .mid = mid, .quant = 1, .price = 1000 });
    addLine({ .doc = usd, .mid = mid, .quant = 1, .price = 1000, .isDelete = 1 });
    // A purchase line under a sale head's GUID is not a sale line.
    addLine({ .doc = usd, .type = 20, .mid = mid, .quant = 1, .price = 1000 });
    EXPECT_NEAR(await(profit(at(2024, 5, 5, 0), at(2024, 5, 5, 23, 59, 59))), 5.0, 1e-9);
    // Outside the bounds: nothing, and a null sum reads 0.
    EXPECT_EQ(await(profit(at(2024, 5, 6, 0), at(2024, 5, 6, 23))), 0.0);
}

TEST_F(MoneyReportTest, SummaryAddsUpThePeriodAndTheCurrentBalances)
{
    const qint64 customer = addParty(1);
    const qint64 supplier = addParty(2, 300); // what the shop owes at the start
    const qint64 owingSupplier = addParty(2, -40); // a supplier who owes the shop adds nothing
    (void)owingSupplier;
    const QDateTime day = at(2024, 5, 5, 10);
    // The 100 in cash and the 50 on account together make sales of 150. Only the cash part reaches
    // cashIn, and only the part on account raises the customer's balance.
    addInvoice({ .type = 22, .date = day, .lTotal = 100, .howBill = 1 });
    addInvoice({ .type = 22, .date = day, .lTotal = 50, .howBill = 2, .party = customer });
    addInvoice({ .type = 23, .date = day, .lTotal = 7, .howBill = 1 });
    addInvoice({ .type = 20, .date = day, .lTotal = 30, .howBill = 1 });
    addInvoice({ .type = 20, .date = day, .lTotal = 200, .howBill = 2, .party = supplier });
    addInvoice({ .type = 21, .date = day, .lTotal = 4, .howBill = 1 });
    addInvoice({ .type = 22, .date = day, .lTotal = 999, .isDelete = 1 });
    // Midnight of the next day is already outside the period.
    addInvoice({ .type = 22, .date = at(2024, 5, 6, 0), .lTotal = 999 });
    // The fourth argument marks a payment as an expense: the 20 counts in both expenses and
    // payments, the 60 to the supplier in payments alone.
    addVoucher(8, day, 20, 1); // an expense
    addVoucher(8, day, 60, std::nullopt, supplier);
    addVoucher(7, day, 5, std::nullopt, customer);
    addVoucher(7, day, 999, std::nullopt, customer, 1);
    const qint64 mid = addItem();
    // Only the settlement made with 1 feeds damaged, 3 x 2.5 = 7.5. The one made with 0 holds a
    // line of the same type 122 worth 100, so the line type alone does not tell them apart.
    const QString damaged = addSettlement(1, day);
    addLine({ .doc = damaged, .type = 122, .mid = mid, .quant = 3, .price1 = 2.5, .date = day });
    const QString count = addSettlement(0, day);
    addLine({ .doc = count, .type = 122, .mid = mid, .quant = 100, .price1 = 1, .date = day });

    // The start has a later hour than the end, but the summary takes whole days, so the period is
    // still all of 5 May.
    const PeriodSummary s = await(freshSummary(at(2024, 5, 5, 18), at(2024, 5, 5, 8)));
    EXPECT_DOUBLE_EQ(s.sales, 150);
    EXPECT_DOUBLE_EQ(s.saleReturns, 7);
    EXPECT_DOUBLE_EQ(s.purchases, 230);
    EXPECT_DOUBLE_EQ(s.purchaseReturns, 4);
    EXPECT_DOUBLE_EQ(s.damaged, 7.5);
    EXPECT_DOUBLE_EQ(s.expenses, 20);
    EXPECT_DOUBLE_EQ(s.payments, 80);
    EXPECT_DOUBLE_EQ(s.receipts, 5);
    EXPECT_DOUBLE_EQ(s.cashIn, 100 + 4 + 5);
    EXPECT_DOUBLE_EQ(s.cashOut, 7 + 30 + 80);
    // Returns are counted with their own side: 100, 50 and 7 are the three sale documents, 30, 200
    // and 4 the three purchase documents.
    EXPECT_EQ(s.saleCount, 3);
    EXPECT_EQ(s.purchaseCount, 3);
    EXPECT_EQ(s.voucherCount, 3);
    // Customer: 50 on account - 5 received; supplier: 300 opening + 200 on account - 60 paid.
    EXPECT_DOUBLE_EQ(s.receivables, 45);
    // The supplier opened with -40 is not netted off; otherwise this would read 400.
    EXPECT_DOUBLE_EQ(s.payables, 440);

    // The balances do not depend on the period.
    const PeriodSummary empty = await(freshSummary(at(2023, 1, 1), at(2023, 1, 1)));
    EXPECT_DOUBLE_EQ(empty.receivables, 45);
    EXPECT_DOUBLE_EQ(empty.payables, 440);
    EXPECT_EQ(empty.sales, 0);
    EXPECT_EQ(empty.saleCount, 0);
    EXPECT_EQ(empty.grossProfit, 0);
}

TEST_F(MoneyReportTest, PeriodTakesWholeDaysBothEndsIncluded)
{
    // Each amount is a different power of ten, so the total tells which rows were taken. 111 would
    // mean that the last second of 4 May slipped in, 1110 that the midnight of 7 May did.
    addInvoice({ .date = at(2024, 5, 4, 23, 59, 59), .lTotal = 1 });
    addInvoice({ .date = at(2024, 5, 5, 0, 0, 0), .lTotal = 10 });
    addInvoice({ .date = at(2024, 5, 6, 23, 59, 59), .lTotal = 100 });
    addInvoice({ .date = at(2024, 5, 7, 0, 0, 0), .lTotal = 1000 });
    EXPECT_DOUBLE_EQ(await(freshSummary(at(2024, 5, 5, 15), at(2024, 5, 6, 9))).sales, 110);
}

TEST_F(MoneyReportTest, SummaryIsKeptUntilOneOfItsTablesIsWritten)
{
    addInvoice({ .lTotal = 10 });
    EXPECT_DOUBLE_EQ(await(db().reports().summary(at(2024, 5, 5), at(2024, 5, 5))).sales, 10);
    // A change no notice names is not seen: the kept answer is given.
    exec("UPDATE tblSaleInvoice SET LTotal = 20", {}, {});
    EXPECT_DOUBLE_EQ(await(db().reports().summary(at(2024, 5, 5), at(2024, 5, 5))).sales, 10);
    // Another period is its own key.
    EXPECT_DOUBLE_EQ(await(db().reports().summary(at(2024, 5, 4), at(2024, 5, 5))).sales, 20);
    // A write to any of its tables drops it.
    exec("UPDATE tblCustSupp SET ANa = ANa", {}, { "tblCustSupp" });
    // This change is not announced, so the 30 read below can only come from the notice for
    // tblCustSupp before it. That update sets a column to itself: naming the table is what counts,
    // not a changed value.
    exec("UPDATE tblSaleInvoice SET LTotal = 30", {}, {});
    EXPECT_DOUBLE_EQ(await(db().reports().summary(at(2024, 5, 5), at(2024, 5, 5))).sales, 30);
}

TEST_F(MoneyReportTest, TodayCountsTheDayAndTheCashBoxOfAllDates)
{
    const qint64 customer = addParty(1);
    addInvoice({ .type = 22, .date = at(2024, 5, 1), .lTotal = 100, .howBill = 1 });
    addInvoice({ .type = 22, .date = at(2024, 5, 1), .lTotal = 70, .howBill = 2, .party = customer });
    addInvoice({ .type = 23, .date = at(2024, 5, 2), .lTotal = 10, .howBill = 1 });
    addInvoice({ .type = 20, .date = at(2024, 5, 2), .lTotal = 30, .howBill = 1 });
    addInvoice({ .type = 21, .date = at(2024, 5, 2), .lTotal = 3, .howBill = 1 });
    addInvoice({ .type = 20, .date = at(2024, 5, 2), .lTotal = 500, .howBill = 2 });
    addVoucher(7, at(2024, 5, 1), 40, std::nullopt, customer);
    addVoucher(8, at(2024, 5, 1), 15, 2); // an expense
    addInvoice({ .type = 22, .date = at(2024, 5, 1), .lTotal = 999, .isDelete = 1 });
    // This comes to 88. The 70 and the 500 on account and the deleted 999 do not touch the box.
    const double box = 100 - 10 - 30 + 3 + 40 - 15;

    const TodaySummary quiet = await(db().reports().today(at(2024, 6, 1, 9)));
    EXPECT_EQ(quiet.netSales, 0);
    EXPECT_EQ(quiet.saleCount, 0);
    EXPECT_DOUBLE_EQ(quiet.cashBox, box);

    const TodaySummary first = await(db().reports().today(at(2024, 5, 1, 23, 59, 59)));
    EXPECT_DOUBLE_EQ(first.netSales, 170);
    EXPECT_EQ(first.saleCount, 2);
    const TodaySummary second = await(db().reports().today(at(2024, 5, 2, 0)));
    EXPECT_DOUBLE_EQ(second.netSales, -10);
    // A return lowers netSales but is not counted as a sale here, unlike saleCount in the period
    // summary.
    EXPECT_EQ(second.saleCount, 0);
    EXPECT_DOUBLE_EQ(second.cashBox, box);
}

TEST_F(MoneyReportTest, ComparisonBucketsByDayWeekAndMonthNewestFirst)
{
    const qint64 mid = addItem();
    // Saturday 22:00 and Sunday 01:00 are three hours apart but fall in different days and, as
    // weeks start on Sunday, in different weeks.
    const QString saturday = addInvoice({ .date = at(2024, 5, 4, 22), .lTotal = 10 });
    addLine({ .doc = saturday, .mid = mid, .quant = 1, .price = 10, .price1 = 4 });
    const QString sunday = addInvoice({ .date = at(2024, 5, 5, 1), .lTotal = 20 });
    addLine({ .doc = sunday, .mid = mid, .quant = 1, .price = 20, .price1 = 4 });
    addInvoice({ .type = 23, .date = at(2024, 5, 5, 2), .lTotal = 3 });
    addInvoice({ .type = 20, .date = at(2024, 5, 5, 3), .lTotal = 50 });
    addInvoice({ .type = 21, .date = at(2024, 5, 5, 4), .lTotal = 5 });
    addVoucher(8, at(2024, 5, 5, 5), 7, 1);
    addVoucher(8, at(2024, 5, 5, 5), 1000); // a payment without expense kind
    addVoucher(7, at(2024, 5, 5, 5), 1000);

    struct Expected {
        QString label;
        QDateTime key;
        double sales;
        double grossProfit;
    };
    // The Saturday's week starts on 28 April, so a bucket's key can lie before the period asked
    // for. Gross profit is 20 - 4 = 16 and 10 - 4 = 6, which the month adds up to 22.
    const struct {
        const char* step;
        std::vector<Expected> buckets;
    } cases[] = {
        { "d", { { "2024-05-05", at(2024, 5, 5, 0), 20, 16 }, { "2024-05-04", at(2024, 5, 4, 0), 10, 6 } } },
        { "w", { { "2024-05-05", at(2024, 5, 5, 0), 20, 16 }, { "2024-04-28", at(2024, 4, 28, 0), 10, 6 } } },
        { "m", { { "2024-05", at(2024, 5, 1, 0), 30, 22 } } },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        const auto got
            = await(db().reports().comparison(at(2024, 5, 1), at(2024, 5, 31), QString::fromLatin1(k.step)));
        ASSERT_EQ(got.size(), k.buckets.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].label, k.buckets[i].label);
            EXPECT_EQ(got[i].key, k.buckets[i].key);
            EXPECT_DOUBLE_EQ(got[i].sales, k.buckets[i].sales);
            EXPECT_DOUBLE_EQ(got[i].grossProfit, k.buckets[i].grossProfit);
        }
        // The Sunday's other documents all land in its bucket.
        EXPECT_DOUBLE_EQ(got[0].saleReturns, 3);
        EXPECT_DOUBLE_EQ(got[0].netPurchases, 45);
        EXPECT_DOUBLE_EQ(got[0].expenses, 7);
    }
}

TEST_F(MoneyReportTest, ComparisonListsOnlyBucketsThatReceivedSomething)
{
    addVoucher(8, at(2024, 3, 10), 12, 1);
    addVoucher(8, at(2024, 1, 2), 8, 1);
    const auto got = await(db().reports().comparison(at(2024, 1, 1), at(2024, 12, 31), QStringLiteral("m")));
    // February lies between the two vouchers but gets no empty bucket.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].label, "2024-03");
    EXPECT_EQ(got[1].label, "2024-01");
    EXPECT_DOUBLE_EQ(got[0].expenses, 12);
    EXPECT_EQ(got[0].sales, 0);
    EXPECT_EQ(got[0].grossProfit, 0);
    EXPECT_TRUE(
        await(db().reports().comparison(at(2025, 1, 1), at(2025, 1, 31), QStringLiteral("d"))).empty());
}

} // namespace
} // namespace tavlo::db::test
