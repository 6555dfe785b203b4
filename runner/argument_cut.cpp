#include "runner/argument_cut.h"

namespace tavlo::runner {

namespace {

constexpr bool cutIsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool cutIsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::size_t argumentUnitsKept(const char16_t* units, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (cutIsHighSurrogate(units[i]) && i + 1 < size && cutIsLowSurrogate(units[i + 1])) {
            ++i;
            continue;
        }
        if (cutIsHighSurrogate(units[i]) || cutIsLowSurrogate(units[i]))
            return invalidArgument;
    }
    if (size <= argumentUnitLimit)
        return size;
    // Half a surrogate pair is not text; the cut goes before the whole character.
    return cutIsHighSurrogate(units[argumentUnitLimit - 1]) ? argumentUnitLimit - 1 : argumentUnitLimit;
}

} // namespace tavlo::runner
