#pragma once

namespace tavlo::runner {

// Gives the program's standard output and error somewhere to go. On Windows a GUI program has no
// console: it attaches to its parent's, or, under a debugger without one, opens its own. Elsewhere
// the streams are already there and nothing is done.
void attachConsole();

} // namespace tavlo::runner
