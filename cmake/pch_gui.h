// Precompiled headers of the parts that draw but hold no widgets.
#pragma once
#include "pch_core.h"
#ifdef __cplusplus
#include <QtGui>
#endif
