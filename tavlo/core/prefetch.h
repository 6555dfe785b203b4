#pragma once

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace tavlo {

// Asks the processor to fetch `place` into its cache ahead of a read; changes nothing, and does
// nothing on a compiler that has no way to ask.
inline void prefetchForRead(const void* place)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(place);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(place), _MM_HINT_T0);
#else
    (void)place;
#endif
}

} // namespace tavlo
