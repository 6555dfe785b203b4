/*
 * Tests a sum that keeps exact track of its values and rounds once, when it is read. The tests
 * feed values in through add, take them away by adding the negative, and ask known whether the sum
 * is still a finite number.
 */
#include "tavlo/core/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tavlo {
namespace {

double sumOf(const std::vector<double>& values)
{
    ExactSum sum;
    for (const double v : values)
        sum.add(v);
    return sum.value();
}

TEST(ExactSum, IsTheExactSumRoundedOnceInAnyOrder)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        double exact;
    };
    // In the tie row, 1e16 + 1 lies halfway between two doubles, 1e16 and 1e16 + 2. The 1e-16
    // below it pushes the result up, so it must not be lost on the way.
    const std::vector<Case> cases = {
        { "nothing", {}, 0.0 },
        { "tenths that a running sum gets wrong", std::vector<double>(10, 0.1), 1.0 },
        { "a small value lost beside large ones", { 1e100, 1.0, -1e100, 1e-100, 1e50, -1.0, -1e50 }, 1e-100 },
        { "a tie broken by what lies below it", { 1e16, 1.0, 1e-16 }, 10000000000000002.0 },
        { "whole quantities in and out", { 1000000, -1, -2, -3, 7.5, -0.25 }, 1000001.25 },
        { "sales that cancel a purchase", { 2.5, -0.5, -0.5, -1.5 }, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sorted first, because next_permutation reaches all orders only from the lowest one.
        // Equal values count as one order, so the ten tenths are summed once and not 10! times.
        std::vector<double> values = c.values;
        std::sort(values.begin(), values.end());
        do {
            EXPECT_EQ(sumOf(values), c.exact);
        } while (std::next_permutation(values.begin(), values.end()));
    }
}

TEST(ExactSum, TakingAValueAwayLeavesTheSumAsBefore)
{
    ExactSum sum;
    for (const double v : { 0.1, 0.7, 1e-9, 123456.789 })
        sum.add(v);
    const double before = sum.value();
    // In a plain double, adding 1e20 would swallow the earlier values, and taking it away would
    // leave 0.
    for (const double v : { 3.3, 1e20, 0.01 }) {
        sum.add(v);
        sum.add(-v);
        EXPECT_EQ(sum.value(), before) << v;
    }
}

TEST(ExactSum, IsUnknownOnceAValueIsNotFiniteOrTheSumOverflows)
{
    const double huge = std::numeric_limits<double>::max();
    for (const std::vector<double>& values : std::vector<std::vector<double>> {
             { 1.0, std::numeric_limits<double>::infinity() }, { std::nan(""), 2.0 }, { huge, huge } }) {
        ExactSum sum;
        for (const double v : values)
            sum.add(v);
        EXPECT_FALSE(sum.known());
    }
    // The largest double alone is still finite, so the sum stays known and cancels to 0.
    ExactSum fine;
    fine.add(huge);
    fine.add(-huge);
    EXPECT_TRUE(fine.known());
    EXPECT_EQ(fine.value(), 0.0);
}

} // namespace
} // namespace tavlo
