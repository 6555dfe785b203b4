#include "runner/app_module.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tavlo::runner {

void* loadModuleEntry(const char* symbol, QString* why)
{
    // The module sits beside the program, where the system looks first.
    HMODULE module = LoadLibraryW(L"app.dll");
    if (!module) {
        *why = QStringLiteral("cannot load app.dll: error %1").arg(GetLastError());
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, symbol);
    if (!entry)
        *why = QStringLiteral("app.dll has no %1").arg(QString::fromLatin1(symbol));
    return reinterpret_cast<void*>(entry);
}

} // namespace tavlo::runner
