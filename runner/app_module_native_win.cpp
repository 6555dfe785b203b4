#include "runner/app_module_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace tavlo::runner {

ModuleEntry loadModuleSymbol(const std::wstring& fileName, const char* symbol)
{
    ModuleEntry result;
    const HMODULE module = LoadLibraryW(fileName.c_str());
    if (!module) {
        result.loadError = GetLastError();
        return result;
    }
    // Through the generic function type: the system's own type for an entry says nothing of it.
    result.entry = reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(module, symbol)));
    result.missingSymbol = result.entry == nullptr;
    return result;
}

} // namespace tavlo::runner
