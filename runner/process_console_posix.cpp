/*
 * An empty body, so a caller needs no platform test.
 */
#include "runner/process_console.h"

namespace tavlo::runner {

void attachConsole() { }

} // namespace tavlo::runner
