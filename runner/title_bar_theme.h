#pragma once

#include <QByteArray>

class QWidget;

namespace tavlo::runner {

// The title bar of a top-level window follows the user's light or dark app theme. Only Windows
// draws it from the program's choice; elsewhere the desktop draws it and nothing is done.
void applyTitleBarTheme(QWidget* window);

// Whether a native message of the window says the system's colours changed, so the theme is
// applied again.
bool isThemeChange(const QByteArray& eventType, void* message);

} // namespace tavlo::runner
