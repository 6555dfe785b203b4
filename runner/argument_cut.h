#pragma once

#include <cstddef>

namespace tavlo::runner {

// The longest argument handed on, in UTF-16 units; the Windows command line holds no more.
inline constexpr std::size_t argumentUnitLimit = 32767;

// How many of the `size` UTF-16 units of one argument are handed on: all of them up to the limit,
// cut before a character that the limit would split. `invalidArgument` when the units hold a lone
// surrogate, which is no text. Plain types, so that the rule is built and tested on its own.
inline constexpr std::size_t invalidArgument = std::size_t(-1);
std::size_t argumentUnitsKept(const char16_t* units, std::size_t size);

} // namespace tavlo::runner
