#pragma once

#include <vector>

namespace tavlo::tools {

// A line of the process's status in MB: "VmHWM:" (the peak resident size) or "VmRSS:" (now); -1
// when it cannot be read.
double statusMb(const char* key);

// Starts the peak resident size anew from the present one, once the heap has given back what it
// held freed, so that the start is what is in use; answers the resident size then, in MB.
double resetPeakMemory();

// One line of a memory table: what was measured, the median and the worst of its runs in MB, and
// `after` at its end. Nothing when there were no runs.
void printRowMb(const char* what, std::vector<double> values, const char* after = "");

} // namespace tavlo::tools
