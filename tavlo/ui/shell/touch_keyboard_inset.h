#pragma once

#include "tavlo/devices/keyboard_screens.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tavlo {

class TouchKeyboard;

// Keeps the screens above the touch keyboard: its child, the shop's whole stack of pages, ends
// where the keyboard begins, so the pages' scrolling areas can bring the focused field into view.
// A dialog is a window of its own: while the keyboard is up and the focus is in one, the dialog
// is moved up until it (or, when it is taller than the room left, its focused field) ends above
// the keyboard, and back when the keyboard goes.
// It is also the keyboard's view of the screens: where the focused field is, the window's pixel
// ratio, and the scrolling to the focus after the keyboard came up.
class TouchKeyboardInset : public QWidget, public KeyboardScreens {
    Q_OBJECT
public:
    // How long the scroll to the focused field takes.
    static constexpr int revealMs = 150;

    explicit TouchKeyboardInset(QWidget* child, QWidget* parent = nullptr);
    ~TouchKeyboardInset() override;

    QWidget* child() const { return _child; }
    // The bottom inset the child is laid out with: the keyboard's when it covers more than the
    // window's own, else the window's own.
    qreal bottomInset() const;
    // The part of the window's bottom that the platform's own input panel covers, as the input
    // method reports it; tests and platforms without one put a value.
    qreal windowInset() const;
    void setWindowInset(std::optional<qreal> inset);

    std::optional<KeyboardField> fieldOf(QObject* focus) const override;
    qreal pixelRatio() const override;
    void revealFocus() override;

    // Scrolls every scrolling area around `target` as little as shows it, over `revealMs`.
    static void reveal(QWidget* target);

    // The dialog moved up for the keyboard, if any.
    QWidget* liftedDialog() const { return _lifted; }

private:
    void apply();
    void _liftDialog();
    void _lowerDialog();

    QWidget* _child;
    QPointer<TouchKeyboard> _keyboard;
    std::optional<qreal> _windowInset;
    QPointer<QWidget> _lifted;
    // Cut in the destructor: the focus moves while the widget's own parts go.
    QPoint _liftedFrom;
};

} // namespace tavlo
