#pragma once

#include <QPushButton>

namespace tavlo {

// A push button in the error colour, for the actions that delete: filled (white on the error
// colour) or tonal (the error colour on its soft tint). It follows the theme.
class DangerButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { filled, tonal };

    // `glyph`: the icon font's code point, drawn in the text's colour (muted while disabled).
    DangerButton(char32_t glyph, const QString& text, Look look, QWidget* parent = nullptr);

private:
    void paintInk();

    char32_t _glyph;
    Look _look;
};

} // namespace tavlo
