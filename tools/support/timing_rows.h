#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tavlo::tools {

// One line of a timing table: what was timed, the median and the worst of its runs, in ms.
inline void printRow(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("  %-52s no runs\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-52s median %8.2f ms   worst %8.2f ms\n", what, values[values.size() / 2], values.back());
}

// The same for steps measured in microseconds.
inline void printRowMicros(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("  %-52s no runs\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-52s median %8.3f us   worst %8.3f us\n", what, values[values.size() / 2], values.back());
}

} // namespace tavlo::tools
