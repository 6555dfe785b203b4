/*
 * Checks how grid columns become slots and how one scroll position follows another. Tables of
 * cases go through layoutGrid, which takes the available width, the columns as plain widths or
 * GridColumnFit values, a lead flag and the number of columns to pin. The slots, pinned count and
 * scrolling width that come back are compared with figures worked out by hand. Every case builds
 * its own layout, so the order of the cases does not matter.
 */
#include "tavlo/ui/grid/grid_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavlo {

namespace {

std::vector<double> slotWidths(const GridLayout& layout)
{
    std::vector<double> out;
    for (const GridSlot& slot : layout.gridSlots)
        out.push_back(slot.width);
    return out;
}

} // namespace

// The lead slot takes 40 and the columns share the rest in proportion to their widths: 500 - 40 =
// 460 over 100 + 100 is a factor of 2.3, so 230 each. A pinned part wider than 60 % of the grid
// falls back to the lead alone: on 300 the limit is 180, and 40 + 200 is more.
TEST(GridLayoutTest, StretchesAndPinsByTheSixtyPercentRule)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double available;
        std::vector<double> widths;
        bool lead;
        int pinnedColumns;
        std::vector<double> gridSlots;
        int pinned;
        double pinnedWidth;
        double scrollWidth;
    };
    const Case cases[] = {
        // 40 + 230 = 270 <= 300: the lead and the first column pin.
        { "row menu, two 100s on 500", 500, { 100, 100 }, true, 1, { 40, 230, 230 }, 2, 270, 230 },
        { "no lead stretches over the whole width", 500, { 100, 100 }, false, 1, { 250, 250 }, 1, 250, 250 },
        { "wider than the grid: never shrunk, only the lead pins", 300, { 200, 200 }, true, 1,
            { 40, 200, 200 }, 1, 40, 400 },
        { "wider, no lead: nothing pins", 300, { 200, 200 }, false, 1, { 200, 200 }, 0, 0, 400 },
        { "exactly 60 % still pins", 500, { 260, 300 }, true, 1, { 40, 260, 300 }, 2, 300, 300 },
        { "just over 60 % does not", 500, { 261, 300 }, true, 1, { 40, 261, 300 }, 1, 40, 561 },
        { "total equal to the space beside the lead: factor 1", 500, { 230, 230 }, true, 1, { 40, 230, 230 },
            2, 270, 230 },
        { "infinite width neither stretches nor unpins", inf, { 900, 100 }, true, 1, { 40, 900, 100 }, 2, 940,
            100 },
        { "NaN width as infinite", std::nan(""), { 900, 100 }, false, 1, { 900, 100 }, 1, 900, 100 },
        { "no pinned columns pins the lead only", 500, { 100, 100 }, true, 0, { 40, 230, 230 }, 1, 40, 460 },
        { "negative pinned columns count as 0", 500, { 100, 100 }, false, -3, { 250, 250 }, 0, 0, 500 },
        { "more pinned columns than columns", inf, { 100, 200 }, true, 5, { 40, 100, 200 }, 3, 340, 0 },
        { "zero total keeps widths", 500, { 0, 0 }, true, 1, { 40, 0, 0 }, 2, 40, 0 },
        { "no columns, lead only", 500, {}, true, 1, { 40 }, 1, 40, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridLayout layout = layoutGrid(c.available, c.widths, c.lead, c.pinnedColumns);
        const std::vector<double> widths = slotWidths(layout);
        // Fatal on a mismatch, because the loop below indexes the expected slots by the number of
        // actual ones.
        ASSERT_EQ(widths.size(), c.gridSlots.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_DOUBLE_EQ(widths[i], c.gridSlots[i]) << "slot " << i;
        EXPECT_EQ(layout.pinned, c.pinned);
        EXPECT_DOUBLE_EQ(layout.pinnedWidth, c.pinnedWidth);
        EXPECT_DOUBLE_EQ(layout.scrollWidth, c.scrollWidth);
        if (c.lead) {
            EXPECT_EQ(layout.gridSlots.front().column, -1);
        }
    }
}

// A column gives its width, the width its content needs and whether it holds figures. In the third
// case 200 + 200 + 100 is 100 over the 400 available; the texts have 150 and 100 unused, so they
// give up 60 and 40 and end at 140 and 160, while the figure column keeps its 100.
TEST(GridLayoutTest, FiguresWidenTheirColumnsAndTextsGiveUpUnusedRoomBeforeScrolling)
{
    const double inf = std::numeric_limits<double>::infinity();
    using Fit = GridColumnFit;
    struct Case {
        const char* name;
        double available;
        std::vector<Fit> columns;
        bool lead;
        std::vector<double> gridSlots;
        int pinned;
        double scrollWidth;
    };
    // The 60 % rule sees the widths after this fitting: in the second case 40 + 80 = 120 is within
    // 180 and the first column pins, in the fourth 150 is over 120 and nothing does.
    const Case cases[] = {
        { "a figure wider than its column widens it, then both stretch", 460,
            { { 100, 130, true }, { 100, 50, false } }, false, { 260, 200 }, 1, 200 },
        { "only the unused room of the texts goes, the grid still scrolls", 300,
            { { 200, 80, false }, { 100, 90, true }, { 100, 100, false } }, true, { 40, 80, 100, 100 }, 2,
            200 },
        { "the texts give up in proportion just what makes the columns fit", 400,
            { { 200, 50, false }, { 200, 100, false }, { 100, 100, true } }, false, { 140, 160, 100 }, 1,
            260 },
        { "a number column gives up nothing", 200, { { 100, 150, true }, { 100, 40, true } }, false,
            { 150, 100 }, 0, 250 },
        { "without a bound nothing is given up", inf, { { 100, 130, true }, { 100, 10, false } }, false,
            { 130, 100 }, 1, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridLayout layout = layoutGrid(c.available, c.columns, c.lead, 1);
        const std::vector<double> widths = slotWidths(layout);
        ASSERT_EQ(widths.size(), c.gridSlots.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_DOUBLE_EQ(widths[i], c.gridSlots[i]) << "slot " << i;
        EXPECT_EQ(layout.pinned, c.pinned);
        EXPECT_DOUBLE_EQ(layout.scrollWidth, c.scrollWidth);
    }
}

TEST(GridLayoutTest, SlotsNameTheirColumnsInOrder)
{
    const GridLayout layout = layoutGrid(500, { 100, 50, 70 }, true, 1);
    ASSERT_EQ(layout.gridSlots.size(), 4u);
    EXPECT_EQ(layout.gridSlots[0].column, -1);
    EXPECT_EQ(layout.gridSlots[1].column, 0);
    EXPECT_EQ(layout.gridSlots[2].column, 1);
    EXPECT_EQ(layout.gridSlots[3].column, 2);
    // Stretched in proportion: 460 / 220 of each.
    EXPECT_DOUBLE_EQ(layout.gridSlots[1].width + layout.gridSlots[2].width + layout.gridSlots[3].width, 460);
    EXPECT_DOUBLE_EQ(layout.gridSlots[2].width / layout.gridSlots[1].width, 0.5);
}

// A result of -1 means the follower stays. The source is clamped to 0 and targetMax before it is
// compared: 600 with a maximum of 500 becomes 500, which moves a target at 0 but not one already
// at 500. A negative maximum counts as 0, so a source of 50 gives 0.
TEST(GridLayoutTest, SyncMovesTheFollowerOnlyByHalfAPixelOrMore)
{
    struct Case {
        double source, target, targetMax, expected;
    };
    const Case cases[] = {
        { 100, 0, 500, 100 },
        { 100.4, 100, 500, -1 },
        { 100.5, 100, 500, 100.5 },
        { 99.6, 100, 500, -1 },
        { 600, 0, 500, 500 },
        { 600, 500, 500, -1 },
        { -20, 10, 500, 0 },
        { 50, 3, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        EXPECT_DOUBLE_EQ(gridSyncTarget(c.source, c.target, c.targetMax), c.expected);
    }
}

} // namespace tavlo
