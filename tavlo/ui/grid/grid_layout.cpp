/*
 * Computes column widths, the pinned part and scroll offsets as plain arithmetic. The overload
 * taking GridColumnFit adjusts the widths first and hands them to the other one, which stretches
 * them, builds the slots and decides the pinning.
 */
#include "tavlo/ui/grid/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace tavlo {

GridLayout layoutGrid(double available, const std::vector<double>& widths, bool lead, int pinnedColumns)
{
    GridLayout out;
    const double leadWidth = lead ? gridLeadWidth : 0;
    double total = 0;
    for (double w : widths)
        total += w;
    const bool unbounded = !std::isfinite(available);
    double factor = 1;
    // Widths 100 and 200 beside the lead column at 640 available give (640 - 40) / 300 = 2, so 200
    // and 400.
    if (!unbounded && total > 0 && total < available - leadWidth)
        factor = (available - leadWidth) / total;

    if (lead)
        out.gridSlots.push_back({ -1, leadWidth });
    for (size_t i = 0; i < widths.size(); ++i)
        out.gridSlots.push_back({ int(i), widths[i] * factor });

    const int pinCount = (lead ? 1 : 0) + std::min(std::max(pinnedColumns, 0), int(widths.size()));
    double pinnedWidth = 0;
    for (int i = 0; i < pinCount; ++i)
        pinnedWidth += out.gridSlots[size_t(i)].width;
    if (unbounded || pinnedWidth <= 0.6 * available) {
        out.pinned = pinCount;
        out.pinnedWidth = pinnedWidth;
    } else {
        out.pinned = lead ? 1 : 0;
        out.pinnedWidth = leadWidth;
    }
    for (size_t i = size_t(out.pinned); i < out.gridSlots.size(); ++i)
        out.scrollWidth += out.gridSlots[i].width;
    return out;
}

GridLayout layoutGrid(
    double available, const std::vector<GridColumnFit>& columns, bool lead, int pinnedColumns)
{
    const auto unusedOf = [](const GridColumnFit& c) {
        return c.numeric ? 0.0 : std::max(c.width - std::max(c.need, 0.0), 0.0);
    };
    std::vector<double> widths;
    widths.reserve(columns.size());
    double total = 0;
    double unused = 0;
    for (const GridColumnFit& c : columns) {
        widths.push_back(c.numeric ? std::max(c.width, c.need) : c.width);
        total += widths.back();
        unused += unusedOf(c);
    }
    const double space = available - (lead ? gridLeadWidth : 0);
    if (std::isfinite(available) && total > space && unused > 0) {
        // With 300 of space, text columns of 200 needing 100 and of 150 needing 150 are 50 too
        // wide with 100 unused: a share of 0.5 takes 50 from the first. Where the unused room is
        // too small, the share is 1 and the rest scrolls.
        const double share = std::min(total - space, unused) / unused;
        for (size_t i = 0; i < columns.size(); ++i)
            widths[i] -= unusedOf(columns[i]) * share;
    }
    return layoutGrid(available, widths, lead, pinnedColumns);
}

double gridSyncTarget(double source, double target, double targetMax)
{
    // std::clamp needs its upper bound no lower than 0 here. The result is then never negative,
    // which leaves -1 free to mean "stay".
    const double value = std::clamp(source, 0.0, std::max(targetMax, 0.0));
    if (std::abs(target - value) >= 0.5)
        return value;
    return -1;
}

} // namespace tavlo
