#pragma once

#include <QSize>

class QWidget;

namespace tavlo {

// Puts a page's floating action button of `size` in the bottom corner of `area` (its parent) on
// the reading end, bottom left in right to left, 16 px in from both edges, above the content.
void placeFloatingButton(QWidget* button, const QWidget* area, QSize size);

} // namespace tavlo
