/*
 * Checks the steps that turn rows into what a grid lists: choosing a sort, ordering rows by their
 * keys, gathering them into groups, folding groups, and flattening the result into entries. The
 * order from one step is the kind of input the next takes, as a list of row numbers. GridFolds is
 * the part that keeps state between calls, so its checks depend on the order they are written in.
 */
#include "tavlo/ui/grid/grid_view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavlo {

// The second argument of sortBy says whether the column is numeric, and it sets just the first
// direction. A repeated call for the same column flips the direction instead.
TEST(GridViewTest, NumericColumnsStartDescendingTextAscendingAndASecondTapTurns)
{
    GridSort sort;
    sort.sortBy(2, true);
    EXPECT_EQ(sort.column.value_or(-1), 2);
    EXPECT_FALSE(sort.ascending);
    sort.sortBy(2, true);
    EXPECT_TRUE(sort.ascending);
    sort.sortBy(0, false);
    EXPECT_EQ(sort.column.value_or(-1), 0);
    EXPECT_TRUE(sort.ascending);
    sort.sortBy(0, false);
    EXPECT_FALSE(sort.ascending);
    // A new column starts over whatever the old direction was.
    sort.sortBy(3, false);
    EXPECT_TRUE(sort.ascending);
}

// The result lists the original row numbers in sorted order. Descending is more than the ascending
// order read backwards: for 1, 2, 1, 2 that would give 3, 1, 2, 0, while the expected 1, 3, 0, 2
// keeps equal keys in the caller's order.
TEST(GridViewTest, SortsKeysInTheirNaturalOrderAndKeepsTiesInPlace)
{
    auto vs = [](std::initializer_list<QVariant> l) { return std::vector<QVariant>(l); };
    struct Case {
        const char* name;
        std::vector<QVariant> keys;
        bool ascending;
        std::vector<int> order;
    };
    const Case cases[] = {
        { "numbers by value, not as text", vs({ 10.0, 9.0, 100.0 }), true, { 1, 0, 2 } },
        { "descending", vs({ 10.0, 9.0, 100.0 }), false, { 2, 0, 1 } },
        { "texts by code units", vs({ QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("a") }), true,
            { 2, 1, 0 } },
        { "Arabic after Latin", vs({ QStringLiteral("سكر"), QStringLiteral("zz") }), true, { 1, 0 } },
        { "dates as milliseconds, none as 0 first", vs({ qint64(86400000), qint64(0), qint64(1000) }), true,
            { 1, 2, 0 } },
        { "ties stay in the caller's order", vs({ 1.0, 2.0, 1.0, 2.0 }), true, { 0, 2, 1, 3 } },
        { "ties stay in order when descending", vs({ 1.0, 2.0, 1.0, 2.0 }), false, { 1, 3, 0, 2 } },
        { "NaN after every number", vs({ std::nan(""), 2.0, -1.0, std::nan("") }), true, { 2, 1, 0, 3 } },
        { "NaN first when descending", vs({ 2.0, std::nan(""), -1.0 }), false, { 1, 0, 2 } },
        { "empty", {}, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridSortedOrder(c.keys, c.ascending), c.order);
    }
}

// The group order comes from the keys, not from the view: the view starts with row 4, an "A", yet
// "B" leads because row 0 holds it. Inside a group the view decides, so "B" lists row 2 before row
// 0.
TEST(GridViewTest, GroupsKeepFirstAppearanceWhileRowsFollowTheView)
{
    const QStringList keys { "B", "A", "B", "C", "A" };
    // A view sorted some other way: rows 4, 3, 2, 1, 0.
    const std::vector<GridGroup> groups = gridGroups(keys, { 4, 3, 2, 1, 0 });
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, "B");
    EXPECT_EQ(groups[0].rows, (std::vector<int> { 2, 0 }));
    EXPECT_EQ(groups[1].key, "A");
    EXPECT_EQ(groups[1].rows, (std::vector<int> { 4, 1 }));
    EXPECT_EQ(groups[2].key, "C");
    EXPECT_EQ(groups[2].rows, (std::vector<int> { 3 }));
}

TEST(GridViewTest, GroupsStartCollapsedOnlyWithTwoGroupsAndMoreThanSixtyRows)
{
    struct Case {
        size_t groups, rows;
        bool collapsed;
    };
    const Case cases[] = {
        { 2, 61, true },
        { 2, 60, false },
        { 1, 61, false },
        { 1, 5000, false },
        { 3, 1000, true },
        { 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups, " << c.rows << " rows");
        EXPECT_EQ(gridStartsCollapsed(c.groups, c.rows, 60), c.collapsed);
    }
}

// The collapsed set is optional: without a value nothing has been decided yet, and an empty set
// means decided with every group open. That difference lets a later decide call leave the user's
// folds alone, even at 500 rows.
TEST(GridViewTest, FoldsAreDecidedOnceWhenRowsFirstComeThenOnlyByTheUser)
{
    const std::vector<GridGroup> two { { "A", {} }, { "B", {} } };
    GridFolds folds;
    folds.decide(2, 0, 60, two);
    EXPECT_FALSE(folds.collapsed) << "no rows yet: not decided";
    folds.decide(2, 61, 60, two);
    ASSERT_TRUE(folds.collapsed);
    EXPECT_EQ(*folds.collapsed, (std::set<QString> { "A", "B" }));
    folds.toggle("A");
    EXPECT_EQ(*folds.collapsed, (std::set<QString> { "B" }));
    folds.decide(2, 500, 60, two);
    EXPECT_EQ(*folds.collapsed, (std::set<QString> { "B" })) << "not decided again";
    folds.toggleAll(two);
    EXPECT_FALSE(folds.anyCollapsed()) << "some collapsed: expand all";
    folds.toggleAll(two);
    EXPECT_EQ(*folds.collapsed, (std::set<QString> { "A", "B" })) << "none collapsed: collapse all";

    // 60 rows are not above the limit, so the decision is made with nothing collapsed. A toggle
    // before any decision also works and collapses the named group.
    GridFolds open;
    open.decide(2, 60, 60, two);
    ASSERT_TRUE(open.collapsed);
    EXPECT_TRUE(open.collapsed->empty());
    GridFolds fresh;
    fresh.toggle("X");
    EXPECT_TRUE(fresh.isCollapsed("X"));
}

// An entry is either a group line, with row and data index at -1, or a data line, with group at
// -1. The data index counts the listed data lines: with "B" collapsed its row 2 is left out, so
// row 3 gets index 2 instead of 3.
TEST(GridViewTest, DataIndexesSkipGroupRowsAndCollapsedRows)
{
    const std::vector<GridGroup> groups { { "A", { 0, 1 } }, { "B", { 2 } }, { "C", { 3, 4 } } };
    auto lines = [](const std::vector<GridEntry>& entries) {
        std::vector<std::tuple<int, int, int>> out;
        for (const GridEntry& e : entries)
            out.emplace_back(e.group, e.row, e.dataIndex);
        return out;
    };
    using L = std::tuple<int, int, int>;
    EXPECT_EQ(lines(gridEntries(groups, {})),
        (std::vector<L> { { 0, -1, -1 }, { -1, 0, 0 }, { -1, 1, 1 }, { 1, -1, -1 }, { -1, 2, 2 },
            { 2, -1, -1 }, { -1, 3, 3 }, { -1, 4, 4 } }));
    EXPECT_EQ(lines(gridEntries(groups, { "B" })),
        (std::vector<L> { { 0, -1, -1 }, { -1, 0, 0 }, { -1, 1, 1 }, { 1, -1, -1 }, { 2, -1, -1 },
            { -1, 3, 2 }, { -1, 4, 3 } }));
    EXPECT_EQ(lines(gridEntries(std::vector<int> { 2, 0, 1 })),
        (std::vector<L> { { -1, 2, 0 }, { -1, 0, 1 }, { -1, 1, 2 } }));
}

} // namespace tavlo
