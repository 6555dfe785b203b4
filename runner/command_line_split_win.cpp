/*
 * Splits a Windows command line with the system's own parser and copies the parts into UTF-16
 * strings, which works because wchar_t and char16_t have the same size here.
 */
#include "runner/command_line_split.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace tavlo::runner {

// wchar_t is a UTF-16 unit on this system.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::vector<std::u16string> splitCommandLine(const std::u16string& line)
{
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
    if (!split)
        return {};
    std::vector<std::u16string> arguments;
    arguments.reserve(count > 0 ? std::size_t(count) : 0);
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(reinterpret_cast<const char16_t*>(split[i]), std::wcslen(split[i]));
    // The array and its strings are one block from the system, so it is freed only after the
    // copies are made.
    LocalFree(split);
    return arguments;
}

std::u16string processCommandLine()
{
    return reinterpret_cast<const char16_t*>(GetCommandLineW());
}

} // namespace tavlo::runner
