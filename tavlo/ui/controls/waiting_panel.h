#pragma once

#include <QString>

class QProgressBar;
class QWidget;

namespace tavlo {

// The page a screen shows until its first answer: an endless bar, 160 pixels wide, in the middle.
// The bar is named `barName`.
QWidget* waitingPanel(const QString& barName);

// A thin endless bar under an app bar while an action runs, hidden at first; it keeps its place
// when hidden, so that what is below does not jump.
QProgressBar* thinBusyBar(const QString& name);

} // namespace tavlo
