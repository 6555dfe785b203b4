#pragma once

#include "tavlo/services/exchange_limits.h"

#include <cstdio>
#include <cstdlib>

// Shared by the exchange-file fuzz targets: smaller limits than the program's, so that a few
// bytes that inflate far cannot make one run slow.
namespace tavlo::fuzz {

inline ExchangeLimits exchangeFuzzLimits()
{
    ExchangeLimits limits;
    limits.fileBytes = 1 << 20;
    limits.jsonBytes = 4 << 20;
    limits.zipEntries = 64;
    limits.jsonValues = 200'000;
    return limits;
}

[[noreturn]] inline void exchangeFuzzFail(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace tavlo::fuzz
