/*
 * Lets a later copy find the running copy's main window by a window property and bring it forward.
 * The running copy must first set the property with `markMainWindow`. `raiseOtherCopy` then walks
 * the top-level windows with `findOtherCopy`, which tests mark, process and image name in that
 * order and hands its find back through the `LPARAM`.
 */
#include "runner/running_copy_window.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwctype>
#include <iterator>

namespace tavlo::runner {

namespace {

// The window enumeration's callback: keeps the first marked window of another "tavlo.exe".
BOOL CALLBACK findOtherCopy(HWND window, LPARAM result)
{
    if (!GetPropW(window, mainWindowMark))
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId())
        return TRUE;
    if (processImageName(processId) != runningCopyImage)
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    // FALSE ends the enumeration, so the first match stands; TRUE above goes on to the next
    // window.
    return FALSE;
}

} // namespace

bool markMainWindow(std::intptr_t window)
{
    // The search asks only whether the property is there, so a non-null value is all it needs.
    return window
        && SetPropW(reinterpret_cast<HWND>(window), mainWindowMark, reinterpret_cast<HANDLE>(1)) != 0;
}

bool raiseOtherCopy()
{
    HWND found = nullptr;
    EnumWindows(findOtherCopy, reinterpret_cast<LPARAM>(&found));
    if (!found)
        return false;
    ShowWindow(found, IsIconic(found) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(found);
    return true;
}

std::wstring processImageName(unsigned long processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[520];
    // Holds the buffer's size going in and the path's length, without the closing null, coming
    // out.
    DWORD length = DWORD(std::size(path));
    std::wstring name;
    if (QueryFullProcessImageNameW(process, 0, path, &length)) {
        const std::wstring full(path, length);
        const size_t slash = full.find_last_of(L"\\/");
        // A path ending in `\Shop\Tavlo.EXE` becomes `tavlo.exe` after the loop below.
        name = slash == std::wstring::npos ? full : full.substr(slash + 1);
        for (wchar_t& c : name)
            c = wchar_t(std::towlower(c));
    }
    CloseHandle(process);
    return name;
}

} // namespace tavlo::runner
