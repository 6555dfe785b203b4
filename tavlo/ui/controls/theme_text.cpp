/*
 * Looks the theme up on every call, so a colour that a caller keeps does not follow a later change
 * of theme. The text roles share one helper that fixes the colour to onSurface and varies only
 * weight and size.
 */
#include "tavlo/ui/controls/theme_text.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/palette.h"

namespace tavlo::ThemeText {

namespace {
// An empty weight is handed on as it is, which leaves the weight to textStyle.
quv::QuvTextStyle themeTextRole(std::optional<int> weight, double size)
{
    return quv::T::textStyle(weight, quv::tavloTheme().scheme.onSurface, size);
}
} // namespace

quv::QuvTextStyle titleLarge()
{
    return themeTextRole(std::nullopt, 22);
}

quv::QuvTextStyle titleMedium()
{
    return themeTextRole(500, 16);
}

quv::QuvTextStyle titleSmall()
{
    return themeTextRole(500, 14);
}

quv::QuvTextStyle bodyLarge()
{
    return themeTextRole(std::nullopt, 16);
}

quv::QuvTextStyle bodySmall()
{
    return themeTextRole(std::nullopt, 12);
}

quv::QuvTextStyle labelSmall()
{
    return themeTextRole(500, 11);
}

QColor primary()
{
    return quv::tavloTheme().scheme.primary;
}

QColor outline()
{
    return quv::tavloTheme().scheme.outline;
}

QColor secondaryContainer()
{
    return quv::tavloTheme().scheme.secondaryContainer;
}

QColor disabled()
{
    QColor c = quv::tavloTheme().scheme.onSurface;
    // Replaces the alpha and does not scale it, so the result is 38% opaque whatever alpha
    // onSurface had. The theme keeps its own colour, as this is a copy.
    c.setAlphaF(0.38f);
    return c;
}

QColor chipFill(bool selected)
{
    const auto& chip = quv::tavloTheme().components.chip;
    return selected ? chip.selected : chip.background;
}

QColor chipLabel(bool selected)
{
    const auto& chip = quv::tavloTheme().components.chip;
    return selected ? chip.selectedLabel : chip.label;
}

} // namespace tavlo::ThemeText
