#include "tavlo/db/fifo_engine.h"

#include <gtest/gtest.h>

namespace tavlo::db::test {
namespace {

// A move: key, type, sign, quantity, document, unit cost in, return reference, date.
FifoMove mv(qint64 vid, int t, double q, QString g = {}, double uin = 0,
    std::optional<QString> ret = std::nullopt, qint64 d = 100)
{
    FifoMove m;
    m.vid = vid;
    m.t = t;
    m.mode = (t == 20 || t == 23 || t == 120) ? 1 : -1;
    m.q = q;
    m.g = std::move(g);
    m.uin = t == 20 ? uin : 0;
    m.ret = std::move(ret);
    m.d = d;
    return m;
}

struct WalkCase {
    const char* name;
    std::vector<FifoMove> moves;
    double cost;
    double openingCost;
    double openingQty;
    std::map<qint64, double> costs; // the moves whose cost is checked
    double qty;
    double value;
};

class FifoWalkTest : public ::testing::TestWithParam<WalkCase> { };

TEST_P(FifoWalkTest, CostsAndRemainingLayers)
{
    const WalkCase& c = GetParam();
    const FifoResult r = FifoEngine::walk(c.moves, c.cost, c.openingCost, c.openingQty);
    for (const auto& [vid, expected] : c.costs) {
        ASSERT_TRUE(r.costs.count(vid)) << "move " << vid;
        EXPECT_NEAR(r.costs.at(vid), expected, 1e-12) << "move " << vid;
    }
    EXPECT_NEAR(r.qty, c.qty, 1e-12);
    EXPECT_NEAR(r.value, c.value, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, FifoWalkTest,
    ::testing::Values(WalkCase { "OpeningThenPurchaseThenSale",
                          { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 22, 15, "S", 0, {}, 200) }, 5, 5, 10,
                          { { 1, 7 }, { 2, 85.0 / 15 } }, 5, 35 },
        // No layers: the sale leaves at the opening cost and stays there after a later purchase.
        WalkCase { "SaleBeforeAnyStock", { mv(1, 22, 4, "S", 0, {}, 100), mv(2, 20, 10, "P", 7, {}, 200) }, 3,
            3, 0, { { 1, 3 }, { 2, 7 } }, 10, 70 },
        // The return takes its own purchase's layer first, then the oldest.
        WalkCase { "PurchaseReturnPrefersItsPurchase",
            { mv(1, 20, 5, "P", 7, {}, 100), mv(2, 21, 3, "R", 0, "P", 200) }, 5, 5, 10, { { 2, 7 } }, 12,
            64 },
        WalkCase { "PurchaseReturnBeyondItsPurchase",
            { mv(1, 20, 5, "P", 7, {}, 100), mv(2, 21, 8, "R", 0, "P", 200) }, 5, 5, 10, { { 2, 50.0 / 8 } },
            7, 35 },
        WalkCase { "PurchaseReturnOfUnknownPurchaseTakesOldest",
            { mv(1, 20, 5, "P", 7, {}, 100), mv(2, 21, 3, "R", 0, "X", 200) }, 5, 5, 10, { { 2, 5 } }, 12,
            70 },
        WalkCase { "SaleReturnAtItsSaleAverage",
            { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 22, 15, "S", 0, {}, 200),
                mv(3, 23, 3, "T", 0, "S", 300) },
            5, 5, 10, { { 3, 85.0 / 15 } }, 8, 35 + 3 * 85.0 / 15 },
        WalkCase { "SaleReturnDatedBeforeItsSale",
            { mv(1, 23, 2, "T", 0, "S", 50), mv(2, 20, 10, "P", 7, {}, 100), mv(3, 22, 5, "S", 0, {}, 200) },
            4, 4, 0, { { 1, 4 }, { 3, (2 * 4 + 3 * 7) / 5.0 } }, 7, 49 },
        WalkCase { "SaleReturnNamingNoSale",
            { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 23, 2, "T", 0, std::nullopt, 200) }, 5, 5, 10,
            { { 2, 5 } }, 22, 50 + 70 + 10 },
        // Two lines of one sale add up; the return takes their combined average.
        WalkCase { "SaleReturnOfTwoLines",
            { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 22, 8, "S", 0, {}, 200), mv(3, 22, 8, "S", 0, {}, 200),
                mv(4, 23, 4, "T", 0, "S", 300) },
            5, 5, 10, { { 2, 5 }, { 3, (2 * 5 + 6 * 7) / 8.0 }, { 4, (8 * 5 + 2 * 5 + 6 * 7) / 16.0 } }, 8,
            4 * 7 + 4 * (92.0 / 16) },
        WalkCase { "SurplusTakesOldestLayer",
            { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 120, 2, "C", 0, {}, 200) }, 5, 5, 10, { { 2, 5 } }, 22,
            50 + 70 + 10 },
        WalkCase { "SurplusWithNoLayersTakesLastCost",
            { mv(1, 20, 2, "P", 7, {}, 100), mv(2, 22, 2, "S", 0, {}, 150), mv(3, 120, 1, "C", 0, {}, 200) },
            5, 5, 0, { { 3, 7 } }, 1, 7 },
        WalkCase { "ShortageLeavesLikeASale",
            { mv(1, 20, 10, "P", 7, {}, 100), mv(2, 122, 12, "D", 0, {}, 200) }, 5, 5, 10,
            { { 2, (10 * 5 + 2 * 7) / 12.0 } }, 8, 56 },
        // More out than ever in: the rest at the last cost, and no negative layer.
        WalkCase { "OverflowAtLastCost",
            { mv(1, 20, 2, "P", 7, {}, 100), mv(2, 22, 5, "S", 0, {}, 200), mv(3, 20, 3, "Q", 9, {}, 300) },
            5, 5, 0, { { 2, 7 } }, 3, 27 },
        // Zero quantity: the current cost, no layer, and the last cost stays.
        WalkCase { "ZeroQuantityPurchase", { mv(1, 20, 0, "P", 9, {}, 100), mv(2, 22, 2, "S", 0, {}, 200) },
            4, 4, 0, { { 1, 4 }, { 2, 4 } }, 0, 0 },
        // An undated move sorts before every dated one.
        WalkCase { "UndatedFirst", { mv(2, 20, 10, "P", 7, {}, 100), mv(1, 22, 1, "S", 0, {}, 0) }, 5, 5, 1,
            { { 1, 5 } }, 10, 70 },
        WalkCase { "SameSecondLowerKeyFirst",
            { mv(5, 22, 1, "S", 0, {}, 100), mv(4, 20, 10, "P", 7, {}, 100) }, 5, 5, 0, { { 5, 7 } }, 9, 63 },
        WalkCase {
            "TinyOpeningMakesNoLayer", { mv(1, 22, 1, "S", 0, {}, 100) }, 5, 5, 1e-10, { { 1, 5 } }, 0, 0 },
        WalkCase {
            "NegativeOpeningMakesNoLayer", { mv(1, 20, 1, "P", 7, {}, 100) }, 5, 5, -3, { { 1, 7 } }, 1, 7 },
        // Without an opening cost the fallback cost prices the opening layer.
        WalkCase {
            "OpeningCostFallsBackToCost", { mv(1, 22, 2, "S", 0, {}, 100) }, 6, 0, 4, { { 1, 6 } }, 2, 12 }),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(FifoWalk, LeavesTheCallersListInItsOrder)
{
    const std::vector<FifoMove> moves { mv(3, 22, 1, "S", 0, {}, 300), mv(1, 20, 2, "P", 7, {}, 100) };
    const std::vector<FifoMove> copy = moves;
    FifoEngine::walk(moves, 5, 5, 0);
    EXPECT_EQ(moves, copy);
}

} // namespace
} // namespace tavlo::db::test
