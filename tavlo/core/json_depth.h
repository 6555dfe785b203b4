#pragma once

#include <string_view>

namespace tavlo {

// Whether the arrays and objects of a JSON text nest at most `limit` deep, found without recursion,
// so a text can be refused before a recursive parser meets it. Brackets inside strings (escapes
// included) do not count; broken JSON is left to the parser.
bool jsonNestsAtMost(std::string_view text, int limit);

} // namespace tavlo
