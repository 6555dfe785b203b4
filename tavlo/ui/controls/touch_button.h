#pragma once

#include <QPushButton>

namespace tavlo {

// A push button of a touch screen: never lower than `height`, whatever the style sheet's minimum
// says (a style sheet's min-height replaces a minimum set in code). One with a row of its own (a
// chip) is as wide as the row.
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
