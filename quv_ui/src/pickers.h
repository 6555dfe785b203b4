#pragma once

// The kit's palette pickers, in one include.
#include "quv_ui/src/theme_grid.h"
#include "quv_ui/src/theme_preview.h"
