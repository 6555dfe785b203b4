#pragma once

#include "layout_check.h"

namespace tavlo::shots {

// Whether the layout check's fault on this screen is one the table of known exceptions holds,
// each there with the reason it is no fault.
bool isKnownLayoutFault(const QString& shot, const LayoutFault& fault);

} // namespace tavlo::shots
