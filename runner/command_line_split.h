#pragma once

#include <string>
#include <vector>

namespace tavlo::runner {

// The system's splitter of a Windows command line (CommandLineToArgvW), in plain types, the
// program name first. Empty when the system cannot split it.
std::vector<std::u16string> splitCommandLine(const std::u16string& line);

// The command line this process was started with.
std::u16string processCommandLine();

} // namespace tavlo::runner
