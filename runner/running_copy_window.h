#pragma once

#include <cstdint>
#include <string>

namespace tavlo::runner {

// The running copy's main window on Windows, in plain types, built and tested without the toolkit.
// The toolkit names the window classes itself, so the window carries a property in place of a
// class name of its own.
inline constexpr wchar_t mainWindowMark[] = L"TAVLO_MAIN_WINDOW";
// The image a running copy is started from; another program's marked window is not ours.
inline constexpr wchar_t runningCopyImage[] = L"tavlo.exe";

// Marks `window` (the system's window handle) as the running copy's main window.
bool markMainWindow(std::intptr_t window);

// Brings the first marked window of another process of the image "tavlo.exe" (in any letter case)
// forward: restored when minimised, else shown, then made the foreground window. False when no
// such window exists (none yet, or the copy runs from another file name).
bool raiseOtherCopy();

// The lower-cased file name of a process's image; empty when it cannot be read.
std::wstring processImageName(unsigned long processId);

} // namespace tavlo::runner
