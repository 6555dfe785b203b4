/*
 * Reads the user's theme from the registry, sets it on a title bar through the desktop window
 * manager, and picks out the message that tells of a colour change.
 */
#include "runner/title_bar_theme_native.h"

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

std::optional<bool> appsUseDarkTheme()
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // The value speaks of light, so it is inverted: 0 gives true (dark), 1 gives false.
    return light == 0;
}

bool setDarkTitleBar(std::intptr_t window, bool dark)
{
    // The attribute is a four-byte BOOL; a C++ `bool` would pass the wrong size.
    const BOOL value = dark ? TRUE : FALSE;
    return SUCCEEDED(
        DwmSetWindowAttribute(reinterpret_cast<HWND>(window), darkModeAttribute, &value, sizeof(value)));
}

bool isColourChangeMessage(const void* message)
{
    return message && static_cast<const MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace tavlo::runner
