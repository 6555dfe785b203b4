#pragma once

#include <vector>

namespace tavlo {

// The width of the lead column (row menu button, group chevron, collapse-all button).
inline constexpr double gridLeadWidth = 40;

// One laid-out column: `column` is an index into the grid's columns, -1 for the lead column.
struct GridSlot {
    int column = -1;
    double width = 0;

    bool operator==(const GridSlot&) const = default;
};

// Where the columns sit at a given width: the first `pinned` slots form the pinned part at the
// start edge, the rest scroll sideways.
struct GridLayout {
    std::vector<GridSlot> gridSlots;
    int pinned = 0;
    double pinnedWidth = 0;
    double scrollWidth = 0;
};

// Columns narrower together than the space beside the lead column are stretched in proportion to
// fill it; they are never shrunk. The lead column and the first `pinnedColumns` columns pin when
// they take at most 60 % of `available`, else only the lead column pins. An infinite or NaN
// `available` neither stretches nor unpins.
GridLayout layoutGrid(double available, const std::vector<double>& widths, bool lead, int pinnedColumns);

// A column as the layout takes it: its width and the room its widest text needs, measured on what
// it shows.
struct GridColumnFit {
    double width = 0;
    double need = 0;
    bool numeric = false;
};

// As above, but a figure is never cut: a number column is first widened to its need. When the
// columns are then wider than the space, the text columns give up the room their texts leave
// unused, in proportion, before the grid scrolls sideways; no text is cut more for it.
GridLayout layoutGrid(
    double available, const std::vector<GridColumnFit>& columns, bool lead, int pinnedColumns);

// The offset the follower jumps to when the leader moved to `source`, or a negative number when
// it stays: the source clamped to the follower's range, moved only when 0.5 px or more away, so
// that fractional differences never start the two answering each other.
double gridSyncTarget(double source, double target, double targetMax);

} // namespace tavlo
