#include "runner/title_bar_theme.h"

#include "runner/title_bar_theme_native.h"

#include <QWidget>

namespace tavlo::runner {

void applyTitleBarTheme(QWidget* window)
{
    if (!window)
        return;
    // A missing value, or one of another type, leaves the title bar as the system draws it.
    if (const std::optional<bool> dark = appsUseDarkTheme())
        setDarkTitleBar(static_cast<std::intptr_t>(window->winId()), *dark);
}

bool isThemeChange(const QByteArray& eventType, void* message)
{
    return eventType == "windows_generic_MSG" && isColourChangeMessage(message);
}

} // namespace tavlo::runner
