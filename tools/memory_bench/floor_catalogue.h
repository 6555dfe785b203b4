#pragma once

#include "tools/support/floor_catalogue.h"

#include <memory>

struct sqlite3;

namespace tavlo::tools {

// Loads the floor from an open connection, each row's numbers kept; null when a statement fails.
std::unique_ptr<FloorCatalogue> loadFloorCatalogue(sqlite3* db);

} // namespace tavlo::tools
