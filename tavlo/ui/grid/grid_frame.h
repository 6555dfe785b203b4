#pragma once

#include "tavlo/ui/grid/grid_layout.h"
#include "tavlo/ui/grid/grid_source.h"
#include "tavlo/ui/grid/grid_view.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

// What the grid shows at one moment: its source, the layout, the sorted and grouped lines and the
// user's sort, folds and hover. The grid control owns it; its model, cell painter, header and
// footer read it. UI thread only.
struct GridFrame {
    const GridSource* source = nullptr;
    bool sortable = false;
    GridLayout layout;
    // Whole-pixel section widths, one per slot, rounded so that their sum follows the layout.
    std::vector<int> sectionWidths;
    std::vector<int> view;
    std::vector<GridGroup> groups;
    std::vector<GridEntry> entries;
    GridSort sort;
    GridFolds folds;
    std::optional<int> hovered;
    bool anyFooter = false;
    // The footer of each column over all rows; empty without one.
    QStringList footers;
    // What each column's widest text needs, its padding included (the scrollbar's clearance not).
    std::vector<double> needs;
    // How much of the last slot's end edge the grid's vertical scrollbar lies over; text keeps
    // clear of it.
    int endClear = 0;
    // Footers of group rows, made when first painted.
    mutable std::map<std::pair<int, int>, QString> groupFooters;

    const GridSlot* slotAt(int section) const
    {
        return section >= 0 && section < int(layout.gridSlots.size()) ? &layout.gridSlots[size_t(section)]
                                                                      : nullptr;
    }
    const GridEntry* entryAt(int line) const
    {
        return line >= 0 && line < int(entries.size()) ? &entries[size_t(line)] : nullptr;
    }
    // Where the text of `section` goes in its `box`: clear of the scrollbar in the last slot.
    QRect textBox(int section, const QRect& box, bool rtl) const
    {
        if (endClear <= 0 || section != int(layout.gridSlots.size()) - 1)
            return box;
        return rtl ? box.adjusted(endClear, 0, 0, 0) : box.adjusted(0, 0, -endClear, 0);
    }
    bool hasLead() const { return !layout.gridSlots.empty() && layout.gridSlots.front().column < 0; }

    // The footer of `column` over the rows of group `group`.
    QString groupFooter(int group, int column) const
    {
        const auto key = std::make_pair(group, column);
        auto it = groupFooters.find(key);
        if (it == groupFooters.end())
            it = groupFooters.emplace(key, source->footer(column, groups[size_t(group)].rows)).first;
        return it->second;
    }
};

} // namespace tavlo
