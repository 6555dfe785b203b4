#pragma once

#include "tavlo/devices/keyboard_screens.h"

#include <optional>

class QObject;
class QWidget;

namespace tavlo {

// Where the touch keyboard's field is: the editable text that holds the focus, framed by its
// decorated box (label, input and border) when it has one.
struct TextFieldBox {
    // How far up from the focused control the decorated box is looked for.
    static constexpr int maxLevels = 40;

    // Marks `box` as the decorated field around its input.
    static void markDecorated(QWidget* box);
    // Asks that `input` never gets the system's touch keyboard.
    static void setNoKeyboard(QWidget* input, bool on = true);

    // The box of the editable text holding `focus`, in its window's logical coordinates; none
    // when `focus` is no editable text on screen, is read-only, asks for no keyboard, or its box
    // is not laid out in a window.
    static std::optional<KeyboardField> of(QObject* focus);
};

} // namespace tavlo
