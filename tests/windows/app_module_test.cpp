// The application module loaded from the program's own folder, as the runner loads app.dll.

#include "harness.h"

#include "runner/app_module_native.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

using namespace tavlo::runner;

// Loads a module through loadModuleSymbol and calls the entry it returns, then asks for a missing
// symbol and a missing module to see that the returned ModuleEntry tells the two failures apart.
// The checks add to the harness totals, which finish turns into the exit code, so wmain calls it
// last.
void theModuleIsFoundBesideTheProgram()
{
    // Not the current folder: the program's own.
    WT_CHECK(SetCurrentDirectoryW(L"C:\\"));
    const ModuleEntry loaded = loadModuleSymbol(L"app.dll", "tavloAppEntries");
    WT_CHECK_NUM(loaded.loadError, 0ul);
    WT_CHECK(!loaded.missingSymbol);
    if (WT_CHECK(loaded.entry != nullptr)) {
        using Lookup = const char* (*)();
        WT_CHECK_EQ(reinterpret_cast<Lookup>(loaded.entry)(), "tavlo test module");
    }
}

void aMissingSymbolOrModuleSaysWhich()
{
    const ModuleEntry noSymbol = loadModuleSymbol(L"app.dll", "noSuchEntry");
    WT_CHECK(noSymbol.entry == nullptr);
    WT_CHECK(noSymbol.missingSymbol);
    // The module itself loaded, so loadError stays 0 and missingSymbol alone marks the failure;
    // the missing module below gives the reverse.
    WT_CHECK_NUM(noSymbol.loadError, 0ul);
    const ModuleEntry noModule = loadModuleSymbol(L"tavlo-no-such-module.dll", "tavloAppEntries");
    WT_CHECK(noModule.entry == nullptr);
    WT_CHECK(!noModule.missingSymbol);
    WT_CHECK_NUM(noModule.loadError, static_cast<unsigned long>(ERROR_MOD_NOT_FOUND));
}

} // namespace

int wmain()
{
    theModuleIsFoundBesideTheProgram();
    aMissingSymbolOrModuleSaysWhich();
    return tavlo::wintest::finish("app_module");
}
