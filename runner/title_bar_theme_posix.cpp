/*
 * Both functions are inert: no message counts as a theme change.
 */
#include "runner/title_bar_theme.h"

namespace tavlo::runner {

void applyTitleBarTheme(QWidget*) { }

bool isThemeChange(const QByteArray&, void*)
{
    return false;
}

} // namespace tavlo::runner
