#include "runner/app_module.h"

#include "runner/app_module_native.h"

namespace tavlo::runner {

void* loadModuleEntry(const char* symbol, QString* why)
{
    // The module sits beside the program, where the system looks first.
    const ModuleEntry loaded = loadModuleSymbol(L"app.dll", symbol);
    if (loaded.loadError != 0)
        *why = QStringLiteral("cannot load app.dll: error %1").arg(loaded.loadError);
    else if (loaded.missingSymbol)
        *why = QStringLiteral("app.dll has no %1").arg(QString::fromLatin1(symbol));
    return loaded.entry;
}

} // namespace tavlo::runner
