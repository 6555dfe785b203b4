/*
 * Checks the two reports that rest on posted costs: profit per invoice over a range of days, and
 * the FIFO quantity and value of stock at a moment. The tests post real invoices and let posting
 * work out the line costs, then compare the report rows with sums done by hand. Result order
 * matters in the profit tests, since rows are addressed by index and come latest first. Some
 * states are made by direct updates to the move table after posting.
 */
#include "posting_fixture.h"

#include "tavlo/core/doc_types.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/db/stock/stock_db.h"

namespace tavlo::db::test {
namespace {

using InvoiceProfits = PostingTest;

TEST_F(InvoiceProfits, RevenueCostAndMarginPerInvoice)
{
    const qint64 a = item(3);
    const qint64 party = await(db().run([](DbContext& c) {
        return c.insert(
            "INSERT INTO tblCustSupp (GUID, ANa, MType) VALUES ('p', 'زبون', 1)", {}, { "tblCustSupp" });
    }));
    // A sale at rate 2 with tax-inclusive prices and a head discount.
    InvoiceHead sale = head(DocCode::Sale, at(3, 10, 9), 0, 2);
    sale.csId = party;
    sale.przWithTax = 1;
    sale.dis = 22;
    sale.matTotal = 200;
    sale.taxTotal = 20;
    // The line is worth 10 x 11.5 - 5 = 110, and 100 once its included tax of 10 is taken off.
    MatMovesCompanion taxed = line(a, 10, 11.5);
    taxed.dis = 5.0;
    taxed.taxTotal = 10.0;
    save(sale, { taxed });
    // A sale return of revenue 50 and cost 30 (10 units at the cost basis 3).
    const InvoiceHead ret = save(head(DocCode::SaleReturn, at(3, 10, 8)), { line(a, 10, 5) });
    // Fully discounted.
    InvoiceHead free = head(DocCode::Sale, at(3, 10, 7));
    free.dis = 20;
    free.matTotal = 20;
    save(free, { line(a, 2, 10) });

    const auto rows = await(db().posting().invoiceProfits(at(3, 10), at(3, 10)));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].guid, sale.guid);
    EXPECT_EQ(rows[0].party, QStringLiteral("زبون"));
    EXPECT_EQ(rows[0].type, DocCode::Sale);
    EXPECT_EQ(rows[0].date, sale.iDate);
    // The head discount takes 22 / (200 + 20), a tenth, off the 100. The remaining 90 at rate 2 is
    // 180.
    EXPECT_DOUBLE_EQ(rows[0].revenue, 180);
    // 10 units at the cost basis 3. The invoice rate applies to the revenue but not to the cost.
    EXPECT_DOUBLE_EQ(rows[0].cost, 30);

    EXPECT_EQ(rows[1].guid, ret.guid);
    EXPECT_EQ(rows[1].party, QString());
    // Returns count against the period, so revenue and cost are both negative.
    EXPECT_DOUBLE_EQ(rows[1].revenue, -50);
    EXPECT_DOUBLE_EQ(rows[1].cost, -30);
    ASSERT_TRUE(rows[1].margin());
    // The margin is a percentage of revenue: (-50 + 30) / -50 is 40, positive although both
    // amounts are negative.
    EXPECT_DOUBLE_EQ(*rows[1].margin(), 40);

    EXPECT_NEAR(rows[2].revenue, 0, 1e-12);
    // With no revenue there is nothing to divide by, so the margin is empty and not 0.
    EXPECT_FALSE(rows[2].margin());
}

TEST_F(InvoiceProfits, OnlyLiveInvoicesWithLiveLinesOfWholeDays)
{
    const qint64 a = item(1);
    // The first two sales sit on the outer edges of the range, midnight of the 10th and the last
    // second of the 11th. The next two lie just outside, one at the following midnight and one a
    // second before the start.
    const InvoiceHead first
        = save(head(DocCode::Sale, QDateTime(QDate(2024, 3, 10), QTime(0, 0))), { line(a, 1, 5) });
    const InvoiceHead last
        = save(head(DocCode::Sale, QDateTime(QDate(2024, 3, 11), QTime(23, 59, 59))), { line(a, 1, 5) });
    save(head(DocCode::Sale, QDateTime(QDate(2024, 3, 12), QTime(0, 0))), { line(a, 1, 5) });
    save(head(DocCode::Sale, QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59))), { line(a, 1, 5) });
    const InvoiceHead deleted = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 5) });
    await(db().posting().deleteInvoice(deleted.guid));
    const InvoiceHead deadLines = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 5) });
    // The head stays live while its only line is flagged, a state that deleteInvoice does not
    // produce. Such an invoice is left out, like the one saved with no lines.
    exec("UPDATE tblMatMoves SET IsDelete = 1 WHERE GUID_Mat = ?", { deadLines.guid });
    save(head(DocCode::Sale, at(3, 10)), {});
    save(head(DocCode::Purchase, at(3, 10)), { line(a, 1, 5) });

    // Any time of the first and last day stands for the whole day.
    const auto rows
        = await(db().posting().invoiceProfits(at(3, 10, 18), QDateTime(QDate(2024, 3, 11), QTime(1, 0))));
    ASSERT_EQ(rows.size(), 2u);
    // The latest invoice comes first, although it was saved second.
    EXPECT_EQ(rows[0].guid, last.guid);
    EXPECT_EQ(rows[1].guid, first.guid);
}

TEST_F(InvoiceProfits, SameTimeHigherNumberFirst)
{
    const qint64 a = item(1);
    const InvoiceHead one = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 5) });
    const InvoiceHead two = save(head(DocCode::Sale, at(3, 10)), { line(a, 1, 5) });
    const auto rows = await(db().posting().invoiceProfits(at(3, 10), at(3, 10)));
    ASSERT_EQ(rows.size(), 2u);
    // The times are equal, so the higher invoice number decides.
    EXPECT_EQ(rows[0].guid, two.guid);
    EXPECT_EQ(rows[1].guid, one.guid);
}

using FifoStockValue = PostingTest;

TEST_F(FifoStockValue, ValueAtAMoment)
{
    const qint64 a = item(5, 5);
    await(db().stock().saveOpenings(a, { { mainStore, 10 } }));
    save(head(DocCode::Purchase, at(3, 1)), { line(a, 10, 7) });
    save(head(DocCode::Sale, at(3, 2)), { line(a, 15, 9) });

    struct Case {
        QDateTime at;
        double qty;
        double value;
    };
    // Opening stock gives 10 x 5 = 50, the purchase adds 10 x 7 for 120, and the sale of 15 leaves
    // 5 x 7 = 35. The last two moments equal the move's own time, so the limit is inclusive.
    for (const Case& c :
        { Case { at(2, 1), 10, 50 }, Case { at(3, 1), 20, 120 }, Case { at(3, 2), 5, 35 } }) {
        const auto v = await(db().posting().fifoStockValue(a, c.at));
        ASSERT_EQ(v.size(), 1);
        EXPECT_DOUBLE_EQ(v[a].first, c.qty) << c.at.toString().toStdString();
        EXPECT_NEAR(v[a].second, c.value, 1e-9) << c.at.toString().toStdString();
    }

    // An undated move always counts.
    exec("UPDATE tblMatMoves SET Vdate = NULL WHERE IType = 22");
    // The sale now counts on 1 February too, but the purchase of 1 March does not: 10 - 15 = -5.
    EXPECT_DOUBLE_EQ(await(db().posting().fifoStockValue(a, at(2, 1)))[a].first, -5);
}

TEST_F(FifoStockValue, GoodsItemsOnly)
{
    const qint64 goods = item(2, 0, 3), service = item(4, 0, 3, 11), bare = item(0, 0, 0, 1, false);
    // The opening cost of 6 takes the place of the cost basis 2, so the 3 opening units are worth
    // 18.
    await(db().posting().setOpeningCost(goods, 6));
    const auto all = await(db().posting().fifoStockValue(std::nullopt, at(3, 1)));
    EXPECT_FALSE(all.contains(service));
    EXPECT_EQ(all.value(goods), std::make_pair(3.0, 18.0));
    EXPECT_EQ(all.value(bare), std::make_pair(0.0, 0.0));
    // Asking for a service item by its id gives an empty result as well, the same as for an id
    // that does not exist.
    EXPECT_TRUE(await(db().posting().fifoStockValue(service, at(3, 1))).isEmpty());
    EXPECT_TRUE(await(db().posting().fifoStockValue(987654, at(3, 1))).isEmpty());
}

} // namespace
} // namespace tavlo::db::test
