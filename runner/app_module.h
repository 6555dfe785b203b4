#pragma once

#include "tavlo/app_main.h"

#include <QString>

namespace tavlo::runner {

// The application module's entries, the module loaded on the first call (a later copy of the
// program has ended before it would). Null when the module cannot be loaded or lacks its
// entries; `why` then says why.
const AppEntries* appModule(QString* why = nullptr);

// The platform's part: loads the module (found as the program's own libraries are) and looks up
// one of its symbols; null with `why` set when either fails.
void* loadModuleEntry(const char* symbol, QString* why);

// A line for the program's log, under "runner"; dropped when the module cannot be loaded.
void runnerLog(const QString& text);

} // namespace tavlo::runner
