#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace tavlo {

enum class JsonShape { fits, tooDeep, tooMany };

// Whether the arrays and objects of a JSON text nest at most `maxDepth` deep and it holds at most
// `maxValues` values (counted by their openings and commas), found in one pass without recursion,
// so a text can be refused before a recursive parser meets it. Brackets and commas inside strings
// (escapes included) do not count; broken JSON is left to the parser.
JsonShape jsonShape(
    std::string_view text, int maxDepth, std::int64_t maxValues = std::numeric_limits<std::int64_t>::max());

// The nesting alone.
inline bool jsonNestsAtMost(std::string_view text, int limit)
{
    return jsonShape(text, limit) != JsonShape::tooDeep;
}

} // namespace tavlo
