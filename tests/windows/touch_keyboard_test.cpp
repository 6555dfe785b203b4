// The touch keyboard backend's window and program calls: the keyboards' windows found by class as
// another process shows, hides, disables and closes them, and the programs' folders.

#include "child_process.h"
#include "harness.h"

#include "runner/touch_keyboard_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

using namespace tavlo::runner;

// Starts this same program as a child that plays a keyboard's window, and examines that window
// from the parent through the backend's calls. The child gets a window class and a state, prints
// "ready" once its window exists and then handles messages until the window is destroyed. The
// tests read that line before they look, compare the rectangle as text, ask the window to close
// and wait for the exit code, so that one case's window is gone before the next begins.
std::string shown(const std::optional<ScreenRect>& r)
{
    if (!r)
        return "none";
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + ","
        + std::to_string(r->bottom);
}

std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// A keyboard's window of the class, with the style: "shown", "hidden" or "disabled". It says
// "ready" once the window is up and runs until the window is closed.
int keyboardRole(const std::wstring& windowClass, const std::wstring& state)
{
    WNDCLASSW type {};
    type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        // DefWindowProcW answers WM_CLOSE by destroying the window; the quit message posted here
        // then ends the loop below. Without it the child would outlive its window and the parent's
        // wait for the exit code would not end.
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProcW(window, message, w, l);
    };
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = windowClass.c_str();
    RegisterClassW(&type);
    DWORD style = WS_POPUP;
    if (state != L"hidden")
        style |= WS_VISIBLE;
    // A disabled window stays visible, so that case tests the enabled state alone.
    if (state == L"disabled")
        style |= WS_DISABLED;
    // Top 700 and height 300 give a bottom of 1000, hence the "0,700,1280,1000" the tests expect.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, type.lpszClassName, L"keyboard", style, 0, 700, 1280, 300,
        nullptr, nullptr, type.hInstance, nullptr);
    if (!window)
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

void theTouchKeyboardCountsOnlyWhileShownAndEnabled()
{
    WT_CHECK_EQ(shown(shownEnabledWindow(touchKeyboardClass)), "none");
    struct Case {
        const wchar_t* state;
        const char* rect;
    };
    const Case cases[] = { { L"shown", "0,700,1280,1000" }, { L"hidden", "none" }, { L"disabled", "none" } };
    for (const Case& c : cases) {
        tavlo::wintest::ChildProcess keyboard(
            {}, std::wstring(L"--keyboard ") + touchKeyboardClass + L" " + c.state);
        if (!WT_CHECK(keyboard.started()))
            continue;
        WT_CHECK_EQ(keyboard.line(), "ready");
        WT_CHECK_EQ(shown(shownEnabledWindow(touchKeyboardClass)), c.rect);
        // Holds in all three states: a hidden or disabled window still exists, it just does not
        // count as shown.
        WT_CHECK(windowExists(touchKeyboardClass));
        closeWindow(touchKeyboardClass);
        WT_CHECK_NUM(keyboard.exitCode(), 0ul);
    }
    WT_CHECK(!windowExists(touchKeyboardClass));
}

void theFallBackIsFoundPlacedAndClosed()
{
    WT_CHECK(!windowExists(onScreenKeyboardClass));
    // Closing must also be harmless when no such window exists.
    closeWindow(onScreenKeyboardClass);
    WT_CHECK_EQ(shown(visibleWindow(onScreenKeyboardClass)), "none");
    for (const wchar_t* state : { L"shown", L"hidden" }) {
        tavlo::wintest::ChildProcess keyboard(
            {}, std::wstring(L"--keyboard ") + onScreenKeyboardClass + L" " + state);
        if (!WT_CHECK(keyboard.started()))
            continue;
        WT_CHECK_EQ(keyboard.line(), "ready");
        WT_CHECK(windowExists(onScreenKeyboardClass));
        // The wstring makes this compare the text; two wchar_t pointers would compare addresses.
        WT_CHECK_EQ(shown(visibleWindow(onScreenKeyboardClass)),
            std::wstring(state) == L"shown" ? "0,700,1280,1000" : "none");
        // Closing asks the window; its program ends by itself.
        closeWindow(onScreenKeyboardClass);
        WT_CHECK_NUM(keyboard.exitCode(), 0ul);
        WT_CHECK(!windowExists(onScreenKeyboardClass));
    }
}

void theProgramsFoldersAndStartsAreTheSystems()
{
    const std::wstring common = lower(commonProgramFilesFolder());
    // The size is checked first because size() - 12 would wrap round on a shorter path and make
    // substr throw.
    WT_CHECK(common.size() > 12 && common.substr(common.size() - 12) == L"common files");
    const std::wstring system = lower(systemFolder());
    WT_CHECK(system.size() > 8 && system.substr(system.size() - 8) == L"system32");
    // A program of the system starts; one that is not there does not, and shows no dialog.
    WT_CHECK(openProgram(systemFolder() + L"\\hostname.exe"));
    WT_CHECK(!openProgram(L"C:\\tavlo-no-such-folder\\osk.exe"));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Checked before any test runs, or a child would run the tests and start children of its own.
    // More than three arguments means that argv[2] and argv[3] are both there.
    if (argc > 3 && std::wstring(argv[1]) == L"--keyboard")
        return keyboardRole(argv[2], argv[3]);
    theTouchKeyboardCountsOnlyWhileShownAndEnabled();
    theFallBackIsFoundPlacedAndClosed();
    theProgramsFoldersAndStartsAreTheSystems();
    return tavlo::wintest::finish("touch_keyboard");
}
