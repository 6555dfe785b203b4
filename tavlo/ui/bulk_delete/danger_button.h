#pragma once

#include <QPushButton>

namespace tavlo {

// A push button in the error colour, for the actions that delete: filled (white on the error
// colour) or tonal (the error colour on its soft tint). It follows the theme.
class DangerButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { filled, tonal };

    DangerButton(const QIcon& icon, const QString& text, Look look, QWidget* parent = nullptr);

private:
    void paintInk();

    Look _look;
};

} // namespace tavlo
