#pragma once

#include <QPushButton>

namespace tavlo {

// A push button never lower than `height`, whatever the style sheet's minimum says (a style
// sheet's min-height replaces a minimum set in code): the touch screens' controls, and rows built
// as buttons. One with a layout of its own (a chip, a row) is as large as that layout.
class TouchButton : public QPushButton {
    Q_OBJECT
public:
    // The smallest control a finger taps.
    static constexpr int target = 40;

    explicit TouchButton(int height = target, QWidget* parent = nullptr);
    TouchButton(const QString& text, int height = target, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int _height;
};

} // namespace tavlo
