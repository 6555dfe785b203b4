#include "runner/title_bar_theme.h"

#include <QWidget>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <dwmapi.h>

namespace tavlo::runner {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, named only by newer SDKs.
constexpr DWORD darkModeAttribute = 20;

} // namespace

void applyTitleBarTheme(QWidget* window)
{
    if (!window)
        return;
    DWORD light = 1;
    DWORD size = sizeof(light);
    // A missing value, or one of another type, leaves the title bar as the system draws it.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), darkModeAttribute, &dark, sizeof(dark));
}

bool isThemeChange(const QByteArray& eventType, void* message)
{
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    return static_cast<const MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace tavlo::runner
