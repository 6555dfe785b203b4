#pragma once

#include <vector>

namespace tavlo::shots {

// One text of the program in both languages, as UTF-8, "{0}" where a value goes.
struct CataloguePair {
    const char* en;
    const char* ar;
};

// The pairs the sources spell out (the shared text constants and the inline pairs).
const std::vector<CataloguePair>& sourceCataloguePairs();

} // namespace tavlo::shots
