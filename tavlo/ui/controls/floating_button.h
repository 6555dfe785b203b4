#pragma once

#include <QSize>

class QWidget;

namespace tavlo {

// Puts a page's floating action button of `size` in the bottom corner of `area` (its parent) on
// the reading end, bottom left in right to left, 16 px in from both edges, above the content.
// The first call also keeps it there on top (`keepFloatingOnTop`).
void placeFloatingButton(QWidget* button, const QWidget* area, QSize size);

// Keeps `button` above the other children of its parent for as long as both live: a sibling that
// is raised, shown or added later (a stacked widget raises the page it turns to; a new child
// lands on top) puts the button back on top at once, so that what it floats over never takes its
// clicks or hides it. Calling it again for the same button does nothing.
void keepFloatingOnTop(QWidget* button);

} // namespace tavlo
