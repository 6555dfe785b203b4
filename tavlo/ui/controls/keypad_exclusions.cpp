/*
 * Keeps no list of its own: excluding or including an input edits the set of the touch keyboard
 * instance, looked up on each call.
 */
#include "tavlo/ui/controls/keypad_exclusions.h"

#include "tavlo/devices/touch_keyboard.h"

namespace tavlo {

KeypadExclusions& KeypadExclusions::instance()
{
    static KeypadExclusions exclusions;
    return exclusions;
}

void KeypadExclusions::exclude(QWidget* input)
{
    TouchKeyboard::instance().keypadFocusNodes().insert(input);
}

void KeypadExclusions::include(QWidget* input)
{
    TouchKeyboard::instance().keypadFocusNodes().remove(input);
}

} // namespace tavlo
