#pragma once

#include <string>

namespace tavlo::runner {

// Loading the application module on Windows, in plain types, built and tested without the toolkit.
struct ModuleEntry {
    void* entry = nullptr;
    // The system's error when the module could not be loaded; 0 when it was.
    unsigned long loadError = 0;
    // The module loaded but has no such symbol.
    bool missingSymbol = false;
};

// Loads the module `fileName` from the program's own folder (where the system looks first; the
// module stays loaded for the life of the process) and looks up `symbol` in it.
ModuleEntry loadModuleSymbol(const std::wstring& fileName, const char* symbol);

} // namespace tavlo::runner
