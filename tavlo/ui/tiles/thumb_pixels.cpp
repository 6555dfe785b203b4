/*
 * Chooses thumbnail widths in coarse steps, so tiles of slightly different size share one decode
 * width.
 */
#include "tavlo/ui/tiles/thumb_pixels.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavlo {

std::optional<int> thumbPixelsAt(double ratio, double width, double height)
{
    double side = 0.0;
    for (double v : { width, height }) {
        if (std::isfinite(v) && v > 0.0)
            side = std::max(side, v);
    }
    if (!(side > 0.0))
        return std::nullopt;
    // An unusable ratio counts as 1 instead of giving up the size.
    if (!std::isfinite(ratio) || ratio <= 0.0)
        ratio = 1.0;
    // Past the upper clamp anyway: keeps the arithmetic in range for absurd sizes.
    const double physical = std::min(std::ceil(side * ratio), 1.0e6);
    // A side of 97.5 at ratio 1.5 is 146.25, so 147 physical pixels; 147 / 64 rounds up to 3 and
    // gives 192.
    const int rounded = int(std::ceil(physical / 64.0)) * 64;
    return std::clamp(rounded, 64, 1024);
}

std::optional<int> thumbPixels(const QWidget* context, double width, double height)
{
    // Without a widget the application's ratio is used, and 1 when there is no application object
    // either.
    const double ratio = context ? context->devicePixelRatioF() : qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return thumbPixelsAt(ratio, width, height);
}

} // namespace tavlo
