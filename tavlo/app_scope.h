#pragma once

// The access scope and the context accessors every screen uses. They live with the application
// shell (tavlo/ui/shell), so that screens and tests, which link the UI part, have them.
#include "tavlo/ui/shell/access_scope.h"
