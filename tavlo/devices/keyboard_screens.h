#pragma once

#include <QPointer>
#include <QRectF>
#include <QWindow>

#include <optional>

namespace tavlo {

// A text field that may take the touch keyboard: its box in its window's logical coordinates.
struct KeyboardField {
    QRectF rect;
    QPointer<QWindow> window;
};

// What the touch keyboard needs from the screens above it: the wrapper around the main window's
// pages answers. Called on the UI thread.
class KeyboardScreens {
public:
    virtual ~KeyboardScreens() = default;
    // The text field holding `focus`, or none when it is not an editable field that wants the
    // system keyboard.
    virtual std::optional<KeyboardField> fieldOf(QObject* focus) const = 0;
    // The main window's device pixel ratio; 1.0 without a window.
    virtual qreal pixelRatio() const = 0;
    // After the next frame, scrolls the focused control into view.
    virtual void revealFocus() = 0;
};

} // namespace tavlo
