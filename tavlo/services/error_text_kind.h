#pragma once

// The kinds of failure that ErrorText tells apart; they are declared beside the failure base, so
// that the database layer can raise them too.
#include "tavlo/db/kinded_error.h"
