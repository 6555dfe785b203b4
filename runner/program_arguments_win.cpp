#include "runner/program_arguments.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace tavlo::runner {

QStringList programArguments(int, char**)
{
    // `argv` holds the arguments in the system's code page; the command line itself is UTF-16.
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    QStringList arguments;
    for (int i = 1; i < count; ++i) {
        const wchar_t* argument = split[i];
        arguments.append(argumentFromUtf16(
            QStringView(reinterpret_cast<const char16_t*>(argument), qsizetype(wcslen(argument)))));
    }
    LocalFree(split);
    return arguments;
}

} // namespace tavlo::runner
