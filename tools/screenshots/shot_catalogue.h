#pragma once

#include "layout_check.h"

#include <memory>

namespace tavlo::shots {

// Every text pair of the program: the catalogue's getters in both languages and the pairs the
// sources spell out.
std::shared_ptr<const TextCatalogue> programCatalogue();

} // namespace tavlo::shots
