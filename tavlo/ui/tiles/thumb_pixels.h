#pragma once

#include <optional>

class QWidget;

namespace tavlo {

// The decode width of a thumbnail shown `width` x `height` logical pixels large on `context`'s
// screen: the larger finite, positive side in physical pixels, rounded up to a multiple of 64 and
// kept within 64..1024. None (decode at full size) when neither side is usable.
std::optional<int> thumbPixels(const QWidget* context, double width, double height);
// The same at a given device pixel ratio.
std::optional<int> thumbPixelsAt(double ratio, double width, double height);

} // namespace tavlo
