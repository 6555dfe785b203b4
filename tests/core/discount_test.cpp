/*
 * Tests the arithmetic of a discount given as a percent or as an amount: what a percent comes to,
 * how it is written, which values are valid and how a typed value changes from one mode to the
 * other. Each test walks a table and prints the inputs of a row that fails. The functions get all
 * they need as arguments, so rows do not depend on one another.
 */
#include "tavlo/core/discount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavlo {
namespace {

TEST(Discount, ToAmountRoundsThePercentOfTheBaseInItsOwnOrder)
{
    struct Case {
        double base, pct, amount;
    };
    // Amounts are rounded to cents: 333.33 at 33.333333 percent is about 111.109999, which gives
    // 111.11.
    const Case cases[] = {
        { 200, 12.5, 25.0 },
        // ((0.1 x 5) / 100) x 100 is exactly 0.5, which goes up.
        { 0.1, 5, 0.01 },
        { 100, 0, 0 },
        { 0, 50, 0 },
        { 99.99, 100, 99.99 },
        { 333.33, 33.333333, 111.11 },
        { -40, 10, -4 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Discount::toAmount(c.base, c.pct), c.amount) << c.base << " " << c.pct;
}

TEST(Discount, PercentTextHasUpToSixDecimalsAndNoGrouping)
{
    struct Case {
        double pct;
        const char* text;
    };
    // Trailing zeros go after rounding: 2 / 3 ends in 7 at the sixth decimal, and 0.0000004
    // becomes a bare "0", with no point or exponent.
    const Case cases[] = {
        { 12.5, "12.5" },
        { 100.0 / 30, "3.333333" },
        { 1000, "1000" },
        { 0, "0" },
        { 5, "5" },
        { 2.0 / 3, "0.666667" },
        { 0.0000004, "0" },
        { 1234567.25, "1234567.25" },
        { -7.5, "-7.5" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Discount::percentText(c.pct), QString::fromLatin1(c.text)) << c.pct;
}

TEST(Discount, ValidKeepsPercentsUpTo100AndAmountsUpToTheBaseWithHalfACent)
{
    struct Case {
        bool isPct;
        double base;
        std::optional<double> value;
        bool valid;
    };
    // The half cent is slack for amounts only: 100.005 on a base of 100 passes, but 100.0001
    // percent does not. A missing value and NaN are invalid.
    const Case cases[] = {
        { false, 100, 100.005, true },
        { false, 100, 100.006, false },
        { false, 100, 0, true },
        { true, 0, 100, true },
        { true, 0, 100.0001, false },
        { true, 50, -0.01, false },
        { false, 50, -1, false },
        { false, 50, std::nullopt, false },
        { true, 50, std::numeric_limits<double>::quiet_NaN(), false },
    };
    // The -999 only marks a missing value in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(Discount::valid(c.isPct, c.base, c.value), c.valid)
            << c.isPct << " " << c.base << " " << c.value.value_or(-999);
}

TEST(Discount, FlipKeepsTheSameDiscountInTheOtherMode)
{
    struct Case {
        const char* text;
        bool toPct;
        double base;
        const char* result;
    };
    // toPct gives the direction: 10 of 200 becomes 5 percent, and 5 percent of 200 becomes 10. A
    // base of 0 has no percent to give, so the field empties, while text that is no number stays
    // as typed. Amounts come back grouped.
    const Case cases[] = {
        { "10", true, 200, "5" },
        { "5", false, 200, "10" },
        { "10", true, 0, "" },
        { "abc", true, 200, "abc" },
        { "0", false, 200, "0" },
        { "", true, 200, "" },
        { "1", true, 3, "33.333333" },
        { "12.5", false, 8000, "1,000" },
        // A percent so small that its amount rounds to nothing empties the field.
        { "0.001", false, 10, "" },
        { "٢٠", true, 400, "5" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Discount::flip(QString::fromUtf8(c.text), c.toPct, c.base), QString::fromUtf8(c.result))
            << c.text << " " << c.toPct << " " << c.base;
}

} // namespace
} // namespace tavlo
