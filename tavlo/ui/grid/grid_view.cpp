/*
 * Turns rows into the lines a grid shows. gridSortedOrder makes an order of row positions from
 * sort keys, gridGroups deals a view of rows out to groups, and gridEntries flattens either a view
 * or groups into lines, leaving out the rows of folded groups. GridFolds keeps the folded keys in
 * an optional set, where no set means that nothing was decided yet.
 */
#include "tavlo/ui/grid/grid_view.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavlo {

void GridSort::sortBy(int index, bool numeric)
{
    if (column && *column == index) {
        ascending = !ascending;
        return;
    }
    column = index;
    // A newly chosen number column starts descending, another one ascending.
    ascending = !numeric;
}

namespace {

bool gridKeyIsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool gridKeyBelow(const QString& a, const QString& b)
{
    return a < b;
}

// A NaN (a margin of nothing, say) sorts after every number, so that the order stays a strict one.
bool gridKeyBelow(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

template <typename K> std::vector<int> gridOrderBy(const std::vector<K>& keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the arguments instead of reversing the result, so equal keys keep their
    // original order: 5, 7, 5 gives 1, 0, 2. It also brings NaN keys to the front.
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return gridKeyBelow(keys[size_t(a)], keys[size_t(b)]); });
    else
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return gridKeyBelow(keys[size_t(b)], keys[size_t(a)]); });
    return order;
}

} // namespace

std::vector<int> gridSortedOrder(const std::vector<QVariant>& keys, bool ascending)
{
    // Keys of one kind are compared as that kind directly: a 20,000-row sort stays well under a frame.
    bool allNumbers = true;
    bool allTexts = true;
    for (const QVariant& k : keys) {
        allNumbers = allNumbers && gridKeyIsNumber(k);
        allTexts = allTexts && k.typeId() == QMetaType::QString;
    }
    // An empty list of keys lands here too and gives an empty order.
    if (allNumbers) {
        std::vector<double> numbers;
        numbers.reserve(keys.size());
        for (const QVariant& k : keys)
            numbers.push_back(k.toDouble());
        return gridOrderBy(numbers, ascending);
    }
    if (allTexts) {
        std::vector<QString> texts;
        texts.reserve(keys.size());
        for (const QVariant& k : keys)
            texts.push_back(k.toString());
        return gridOrderBy(texts, ascending);
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    auto below = [&](int a, int b) {
        return QVariant::compare(keys[size_t(a)], keys[size_t(b)]) == QPartialOrdering::Less;
    };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), below);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return below(b, a); });
    return order;
}

std::vector<GridGroup> gridGroups(const QStringList& keys, const std::vector<int>& view)
{
    std::vector<GridGroup> groups;
    QHash<QString, int> index;
    // Groups come from all keys, not from the view, so they stand in order of first appearance
    // whatever the sort, and one without rows in the view stays, empty. Keys B, A, B with view 2,
    // 1, 0 give B with rows 2, 0 and A with row 1.
    for (const QString& key : keys) {
        if (!index.contains(key)) {
            index.insert(key, int(groups.size()));
            groups.push_back({ key, {} });
        }
    }
    for (int row : view) {
        if (row >= 0 && row < keys.size())
            groups[size_t(index.value(keys[row]))].rows.push_back(row);
    }
    return groups;
}

bool gridStartsCollapsed(size_t groupCount, size_t rowCount, int collapseAbove)
{
    // The limit is raised to 0 before the cast, as a negative one would turn into a huge size_t.
    return groupCount >= 2 && rowCount > size_t(std::max(collapseAbove, 0));
}

std::vector<GridEntry> gridEntries(const std::vector<int>& view)
{
    std::vector<GridEntry> out;
    out.reserve(view.size());
    int data = 0;
    for (int row : view)
        out.push_back({ -1, row, data++ });
    return out;
}

std::vector<GridEntry> gridEntries(const std::vector<GridGroup>& groups, const std::set<QString>& collapsed)
{
    std::vector<GridEntry> out;
    int data = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        // Only data lines take a running number. Group 0 open with rows 3, 1 and group 1 folded
        // give {0, -1, -1}, {-1, 3, 0}, {-1, 1, 1}, {1, -1, -1}.
        out.push_back({ int(g), -1, -1 });
        if (collapsed.count(groups[g].key))
            continue;
        for (int row : groups[g].rows)
            out.push_back({ -1, row, data++ });
    }
    return out;
}

void GridFolds::decide(
    size_t groupCount, size_t rowCount, int collapseAbove, const std::vector<GridGroup>& groups)
{
    // Decides once: later calls leave the set, and the user's toggles in it, alone. Without rows
    // it stays undecided, so that a later call with rows can settle it.
    if (collapsed || rowCount == 0)
        return;
    collapsed.emplace();
    if (gridStartsCollapsed(groupCount, rowCount, collapseAbove)) {
        for (const GridGroup& g : groups)
            collapsed->insert(g.key);
    }
}

void GridFolds::toggle(const QString& key)
{
    if (!collapsed)
        collapsed.emplace();
    // erase returns how many keys it removed, so 0 means the group was open.
    if (!collapsed->erase(key))
        collapsed->insert(key);
}

void GridFolds::toggleAll(const std::vector<GridGroup>& groups)
{
    if (!collapsed)
        collapsed.emplace();
    // A single folded key is enough to make this unfold everything.
    if (collapsed->empty()) {
        for (const GridGroup& g : groups)
            collapsed->insert(g.key);
    } else {
        collapsed->clear();
    }
}

} // namespace tavlo
