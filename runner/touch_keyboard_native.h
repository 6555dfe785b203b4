#pragma once

#include <optional>
#include <string>

namespace tavlo::runner {

// The window and program calls of the Windows touch keyboard backend, in plain types, built and
// tested without the toolkit (the input pane and the touch keyboard's COM objects stay in the
// backend).

// The touch keyboard's (TabTip) and the on-screen keyboard's window classes.
inline constexpr wchar_t touchKeyboardClass[] = L"IPTip_Main_Window";
inline constexpr wchar_t onScreenKeyboardClass[] = L"OSKMainClass";

// A window's rectangle in screen coordinates, physical pixels.
struct ScreenRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// The first top-level window of the class while its style says shown and not disabled.
std::optional<ScreenRect> shownEnabledWindow(const wchar_t* windowClass);
// The first top-level window of the class while it is visible.
std::optional<ScreenRect> visibleWindow(const wchar_t* windowClass);
bool windowExists(const wchar_t* windowClass);
// Asks the first window of the class to close; returns at once.
void closeWindow(const wchar_t* windowClass);

// Opens a program through the shell, without error dialogs and without taking the focus; false
// when it cannot be started. Never waits for the program.
bool openProgram(const std::wstring& path);

// The common program files folder and the system folder; empty when the system does not say.
std::wstring commonProgramFilesFolder();
std::wstring systemFolder();

} // namespace tavlo::runner
