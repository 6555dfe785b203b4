/*
 * Turns a text style into a Qt font and puts it, with its colour, on a widget. The makers read the
 * palette's ink when called, so a finished style keeps its colour after the palette changes and
 * has to be made again.
 */
#include "quv_ui/src/type.h"

#include "quv_ui/src/fonts.h"
#include "quv_ui/src/palette.h"

#include <QPalette>
#include <QWidget>

namespace quv {

double pointsFromPixels(double px)
{
    // For example, 16 pixels give 12 points and 14.5 give 10.875.
    return px * 72.0 / 96.0;
}

QFont QuvTextStyle::font() const
{
    QuvFonts::ensureLoaded();
    QFont f;
    f.setFamilies(QuvFonts::plexFamilies());
    f.setPointSizeF(pointsFromPixels(size));
    // An unset weight is left untouched, so Qt can still inherit it from the parent's font.
    if (weight)
        f.setWeight(static_cast<QFont::Weight>(*weight));
    return f;
}

void QuvTextStyle::applyTo(QWidget* widget) const
{
    widget->setFont(font());
    QPalette pal = widget->palette();
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        pal.setColor(role, colour);
    widget->setPalette(pal);
}

QuvTextStyle T::textStyle(std::optional<int> weight, const QColor& colour, double size)
{
    return QuvTextStyle { colour, size, weight };
}

QuvTextStyle T::reg(const QColor& colour, double size)
{
    return textStyle(std::nullopt, colour, size);
}

QuvTextStyle T::semi(double size, std::optional<QColor> colour)
{
    return textStyle(600, colour.value_or(C::ink()), size);
}

QuvTextStyle T::bold(double size, std::optional<QColor> colour)
{
    return textStyle(700, colour.value_or(QuvTheme::p().ink), size);
}

} // namespace quv
