// The title bar's theme as the registry gives it, and the message that the colours changed.

#include "harness.h"

#include "runner/title_bar_theme_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace {

using namespace tavlo::runner;

// Sets the current user's light-theme value in the registry and checks what appsUseDarkTheme makes
// of it, then hands made-up messages to isColourChangeMessage. The registry test deletes the value
// before its first check and again at its end, so it starts from a missing value and leaves none
// behind.
constexpr wchar_t personalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t lightValue[] = L"AppsUseLightTheme";

std::string shownTheme(const std::optional<bool>& dark)
{
    // The outer test asks whether there is an answer, the inner one what it is; a stored false is
    // "light", not "none".
    return dark ? (*dark ? "dark" : "light") : "none";
}

void theRegistryValueDecidesTheTheme()
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, lightValue);
    WT_CHECK_EQ(shownTheme(appsUseDarkTheme()), "none");
    struct Case {
        DWORD value;
        const char* theme;
    };
    // The 2 shows that only zero means dark, and that light is not tied to exactly 1.
    const Case cases[] = { { 0, "dark" }, { 1, "light" }, { 2, "light" } };
    for (const Case& c : cases) {
        WT_CHECK(
            RegSetKeyValueW(HKEY_CURRENT_USER, personalize, lightValue, REG_DWORD, &c.value, sizeof c.value)
            == ERROR_SUCCESS);
        WT_CHECK_EQ(shownTheme(appsUseDarkTheme()), c.theme);
    }
    // A value of another type leaves the title bar as the system draws it.
    const wchar_t text[] = L"0";
    // sizeof counts the terminating null as well, which REG_SZ data should include.
    WT_CHECK(RegSetKeyValueW(HKEY_CURRENT_USER, personalize, lightValue, REG_SZ, text, sizeof text)
        == ERROR_SUCCESS);
    WT_CHECK_EQ(shownTheme(appsUseDarkTheme()), "none");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, lightValue);
}

void onlyTheColourMessageIsAThemeChange()
{
    MSG message {};
    message.message = WM_DWMCOLORIZATIONCOLORCHANGED;
    WT_CHECK(isColourChangeMessage(&message));
    for (UINT other : { UINT(WM_PAINT), UINT(WM_SETTINGCHANGE), UINT(WM_THEMECHANGED) }) {
        message.message = other;
        WT_CHECK(!isColourChangeMessage(&message));
    }
    // A null message must be answered with false, not read.
    WT_CHECK(!isColourChangeMessage(nullptr));
}

} // namespace

int wmain()
{
    theRegistryValueDecidesTheTheme();
    onlyTheColourMessageIsAThemeChange();
    return tavlo::wintest::finish("title_bar_theme");
}
