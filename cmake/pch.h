// Precompiled headers of the parts with widgets.
#pragma once
#include "pch_gui.h"
#ifdef __cplusplus
#include <QtWidgets>
#endif
