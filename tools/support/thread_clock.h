#pragma once

#include <time.h>

namespace tavlo::tools {

// The processor time the calling thread has used, in ms: beside the wall clock it tells the
// program's own work from time spent waiting or descheduled on a loaded machine.
inline double threadMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace tavlo::tools
