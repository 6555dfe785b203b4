#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <set>
#include <vector>

namespace tavlo {

// The user's sort of a grid: a new numeric column starts descending, a new text or date column
// ascending; tapping the sort column again turns the direction.
struct GridSort {
    std::optional<int> column;
    bool ascending = true;

    void sortBy(int index, bool numeric);
};

// The rows' positions in sorted order: by `keys` (one per row, in the caller's order) in their
// natural order (texts by code units, numbers by value), reversed when not ascending. The
// caller's order is kept for equal keys.
std::vector<int> gridSortedOrder(const std::vector<QVariant>& keys, bool ascending);

// One group: its key and the positions of its rows, in view order.
struct GridGroup {
    QString key;
    std::vector<int> rows;
};

// The text of a group row: its key and how many rows it holds.
inline QString gridGroupLabel(const GridGroup& group)
{
    return group.key + QStringLiteral("  (") + QString::number(group.rows.size()) + u')';
}

// The groups in the order their keys first occur in the caller's rows (`keys`, one per row), each
// holding its rows in the order of `view`.
std::vector<GridGroup> gridGroups(const QStringList& keys, const std::vector<int>& view);

// Whether a grid starts with every group collapsed: at least 2 groups and more than
// `collapseAbove` rows.
bool gridStartsCollapsed(size_t groupCount, size_t rowCount, int collapseAbove);

// One line of the body: a group row (`group` set) or a data row (`row` = position in the caller's
// rows, `dataIndex` = its place among the data lines, group rows not counted).
struct GridEntry {
    int group = -1;
    int row = -1;
    int dataIndex = -1;

    bool isGroup() const { return group >= 0; }
};

// The data lines of an ungrouped view.
std::vector<GridEntry> gridEntries(const std::vector<int>& view);
// Each group's row, then its rows unless its key is collapsed.
std::vector<GridEntry> gridEntries(const std::vector<GridGroup>& groups, const std::set<QString>& collapsed);

// Which groups are collapsed: none until the first time the grid has rows, then decided once
// and changed only by the user.
struct GridFolds {
    std::optional<std::set<QString>> collapsed;

    // Decides the start once; later calls do nothing.
    void decide(size_t groupCount, size_t rowCount, int collapseAbove, const std::vector<GridGroup>& groups);
    void toggle(const QString& key);
    // Collapses all when none is collapsed, else opens all.
    void toggleAll(const std::vector<GridGroup>& groups);
    bool isCollapsed(const QString& key) const { return collapsed && collapsed->count(key) > 0; }
    bool anyCollapsed() const { return collapsed && !collapsed->empty(); }
};

} // namespace tavlo
