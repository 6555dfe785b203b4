/*
 * Finds keyboard windows by class name, asks them to close, starts programs through the shell and
 * looks up two system folders. Nothing is kept between calls: the window is searched for afresh
 * each time, and a failed query comes back as an empty optional, false or an empty string.
 */
#include "runner/touch_keyboard_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace tavlo::runner {

namespace {

ScreenRect screenRectOf(const RECT& r)
{
    return { long(r.left), long(r.top), long(r.right), long(r.bottom) };
}

} // namespace

std::optional<ScreenRect> shownEnabledWindow(const wchar_t* windowClass)
{
    const HWND window = FindWindowW(windowClass, nullptr);
    if (!window)
        return std::nullopt;
    // The style bits are read directly because a window can carry WS_VISIBLE and WS_DISABLED
    // together, and that counts as not shown here.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
        return std::nullopt;
    RECT r {};
    if (!GetWindowRect(window, &r))
        return std::nullopt;
    return screenRectOf(r);
}

std::optional<ScreenRect> visibleWindow(const wchar_t* windowClass)
{
    const HWND window = FindWindowW(windowClass, nullptr);
    RECT r {};
    if (!window || !IsWindowVisible(window) || !GetWindowRect(window, &r))
        return std::nullopt;
    return screenRectOf(r);
}

bool windowExists(const wchar_t* windowClass)
{
    return FindWindowW(windowClass, nullptr) != nullptr;
}

void closeWindow(const wchar_t* windowClass)
{
    // Posted, not sent: sending would wait for the other program to handle the message.
    if (const HWND window = FindWindowW(windowClass, nullptr))
        PostMessageW(window, WM_CLOSE, 0, 0);
}

bool openProgram(const std::wstring& path)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    // No error dialogs: a failure is a log line.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNOACTIVATE;
    return ShellExecuteExW(&info) != FALSE;
}

std::wstring commonProgramFilesFolder()
{
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesCommon, 0, nullptr, &folder)) && folder)
        path = folder;
    // The caller must free the buffer whether or not the call succeeded; null is accepted.
    CoTaskMemFree(folder);
    return path;
}

std::wstring systemFolder()
{
    wchar_t directory[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    // On success the length leaves out the terminating null; for a buffer too small it is the size
    // needed, so it reaches MAX_PATH.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(directory, length);
}

} // namespace tavlo::runner
