#pragma once

// The foldable sections of long screens, in one include.
#include "tavlo/ui/fold/fold_all_button.h"
#include "tavlo/ui/fold/fold_controller.h"
#include "tavlo/ui/fold/fold_heading.h"
#include "tavlo/ui/fold/fold_host.h"
#include "tavlo/ui/fold/fold_scope.h"
#include "tavlo/ui/fold/fold_section.h"
