#pragma once

#include <cstdint>
#include <optional>

namespace tavlo::runner {

// The Windows calls of the title bar's theme, in plain types, built and tested without the toolkit.

// The user's app theme as the registry holds it: true for dark, false for light; none when the
// value is missing or of another type (the title bar then stays as the system draws it).
std::optional<bool> appsUseDarkTheme();

// Asks the window manager to draw the title bar of `window` (the system's handle) dark or light.
// False when it refuses (before Windows 10 20H1 it does not know the attribute).
bool setDarkTitleBar(std::intptr_t window, bool dark);

// Whether a native message (a MSG) says that the system's colours changed.
bool isColourChangeMessage(const void* message);

} // namespace tavlo::runner
