/*
 * Holds the revenue formula to the same results in its two forms, the C++ functions and the SQL
 * expressions. Each case in a table gives one line, one head and the expected revenue under both
 * rate rules. The SQL form runs on an in-memory database with the values bound into subqueries, so
 * no schema is needed. Purchase unit cost is checked from the same cases, as revenue divided by
 * quantity, and separately for a missing head or quantity.
 */
#include "tavlo/db/db_context.h"
#include "tavlo/db/line_revenue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tavlo::db::test {
namespace {

struct RevenueCase {
    const char* name;
    RevenueLine line;
    RevenueHead head;
    // Revenue with the rate used as it is, even when it is 0 or negative.
    double asStored;
    // Revenue when a rate of 0 or below counts as 1, so 90 stays 90 at rate 0 and at rate -1.
    double atLeastPositive;
};

// 10 x 11.5 - 5 = 110, less the line tax 10 = 100, times 1 - 22 / (200 + 20) = 0.9, times the rate.
const RevenueLine kTaxedLine { 10, 11.5, 5, 10 };

// The line values are quantity, price, discount and tax. The head values are the tax-included
// flag, discount, goods total, tax total and rate.
const RevenueCase kRevenueCases[] = {
    { "TaxIncludedDiscountRate2", kTaxedLine, { true, 22, 200, 20, 2 }, 180, 180 },
    { "Rate0", kTaxedLine, { true, 22, 200, 20, 0 }, 0, 90 },
    { "NegativeRate", kTaxedLine, { true, 22, 200, 20, -1 }, -90, 90 },
    { "TaxNotIncluded", kTaxedLine, { false, 0, 200, 20, 1 }, 110, 110 },
    // A discount over a zero base changes nothing.
    { "DiscountWithoutBase", kTaxedLine, { false, 22, 0, 0, 1 }, 110, 110 },
    { "FullyDiscounted", { 2, 50, 0, 0 }, { false, 100, 100, 0, 1 }, 0, 0 },
};

class LineRevenueTest : public ::testing::TestWithParam<RevenueCase> {
protected:
    // One connection serves the whole suite. The contexts made in sqlRevenue only borrow it, and
    // it is closed once after the last case.
    static void SetUpTestSuite() { ASSERT_EQ(sqlite3_open(":memory:", &_handle), SQLITE_OK); }
    static void TearDownTestSuite()
    {
        sqlite3_close(_handle);
        _handle = nullptr;
    }

    // The SQL form over one line and one head given as bound values.
    static double sqlRevenue(const RevenueCase& c, RateRule rule, bool perUnit)
    {
        DbContext ctx(_handle, QStringLiteral(":memory:"), {});
        // The unit cost form takes no rate rule, so the rule argument has no effect when perUnit
        // is set.
        const QString expr = perUnit ? purchaseUnitCostSql(QStringLiteral("m"), QStringLiteral("h"))
                                     : lineRevenueSql(QStringLiteral("m"), QStringLiteral("h"), rule);
        // The expressions find their inputs by column name, so the aliases must stay as they are.
        // Dis and TaxTotal exist in both subqueries and only the prefixes m and h tell them apart.
        // The values are bound in the order of the question marks. The fallback -12345 matches no
        // expected result, so a missing value cannot pass as 0.
        return ctx
            .scalar(QStringLiteral(
                        "SELECT %1 FROM (SELECT ? AS Quant, ? AS Price, ? AS Dis, ? AS TaxTotal) m, "
                        "(SELECT ? AS PrzWithTax, ? AS Dis, ? AS MatTotal, ? AS TaxTotal, ? AS Rate) h")
                        .arg(expr),
                { c.line.quant, c.line.price, c.line.dis, c.line.taxTotal, c.head.przWithTax ? 1 : 0,
                    c.head.dis, c.head.matTotal, c.head.taxTotal, c.head.rate })
            .toReal(-12345);
    }

    static sqlite3* _handle;
};

sqlite3* LineRevenueTest::_handle = nullptr;

TEST_P(LineRevenueTest, BothFormsAgree)
{
    const RevenueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(lineRevenue(c.line, c.head), c.asStored);
    EXPECT_DOUBLE_EQ(lineRevenue(c.line, c.head, RateRule::AtLeastPositive), c.atLeastPositive);
    EXPECT_DOUBLE_EQ(sqlRevenue(c, RateRule::AsStored, false), c.asStored);
    EXPECT_DOUBLE_EQ(sqlRevenue(c, RateRule::AtLeastPositive, false), c.atLeastPositive);
    // Unit cost follows the at-least-positive rule: at rate 0 the first line costs 90 / 10 = 9 and
    // not 0.
    EXPECT_DOUBLE_EQ(purchaseUnitCost(c.line, &c.head), c.atLeastPositive / c.line.quant);
    EXPECT_DOUBLE_EQ(sqlRevenue(c, RateRule::AtLeastPositive, true), c.atLeastPositive / c.line.quant);
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, LineRevenueTest, ::testing::ValuesIn(kRevenueCases),
    [](const ::testing::TestParamInfo<RevenueCase>& info) { return std::string(info.param.name); });

TEST(PurchaseUnitCost, NoQuantityOrNoHead)
{
    // A quantity of 0 or below gives cost 0 instead of a division.
    EXPECT_EQ(purchaseUnitCost({ 0, 7, 0, 0 }, nullptr), 0);
    EXPECT_EQ(purchaseUnitCost({ -2, 7, 0, 0 }, nullptr), 0);
    // Without a head: no tax deduction, no discount, rate 1.
    EXPECT_DOUBLE_EQ(purchaseUnitCost({ 4, 7, 2, 3 }, nullptr), 26.0 / 4);
}

TEST(PurchaseUnitCost, SqlFormWithoutHead)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    {
        DbContext ctx(h, QStringLiteral(":memory:"), {});
        // A head the LEFT JOIN leaves NULL.
        const QString sql = QStringLiteral(
            "SELECT %1 FROM (SELECT 4 AS Quant, 7.0 AS Price, 2.0 AS Dis, 3.0 AS TaxTotal) m "
            "LEFT JOIN (SELECT 1 AS PrzWithTax, 5.0 AS Dis, 1.0 AS MatTotal, "
            "0.0 AS TaxTotal, 3.0 AS Rate) h ON 0")
                                .arg(purchaseUnitCostSql(QStringLiteral("m"), QStringLiteral("h")));
        EXPECT_DOUBLE_EQ(ctx.scalar(sql).toReal(-1), 26.0 / 4);
    }
    // Closed after the inner block, so the context is gone before its connection.
    sqlite3_close(h);
}

} // namespace
} // namespace tavlo::db::test
