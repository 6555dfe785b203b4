#include "tavlo/app_scope.h"
