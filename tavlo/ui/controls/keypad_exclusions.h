#pragma once

#include "tavlo/ui/controls/num_pad.h"

namespace tavlo {

// The keypad's fields kept from the system's touch keyboard: the current touch keyboard's
// `keypadFocusNodes`.
class KeypadExclusions : public KeyboardExclusions {
public:
    static KeypadExclusions& instance();

    void exclude(QWidget* input) override;
    void include(QWidget* input) override;
};

} // namespace tavlo
