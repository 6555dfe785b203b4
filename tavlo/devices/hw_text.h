#pragma once

#include "tavlo/devices/hw_watch.h"

#include <QString>

namespace tavlo {

class L;

// The sentences of the device problems, in the active language.
struct HwText {
    static QString notice(const L& l, const HwNotice& notice);
};

} // namespace tavlo
