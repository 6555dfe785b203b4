#pragma once

#include "quv_ui/src/palette.h"
#include "quv_ui/src/type.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

class QApplication;

namespace quv {

// The colour roles of the theme, taken from a palette.
struct QuvColorScheme {
    bool dark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor primaryContainer, onPrimaryContainer;
    QColor secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor tertiaryContainer, onTertiaryContainer;
    QColor errorContainer, onErrorContainer;
    QColor surfaceContainerLowest, surfaceContainerLow;
    QColor surfaceContainer, surfaceContainerHigh;
    QColor surfaceContainerHighest, onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor shadow, scrim;
    QColor inverseSurface, onInverseSurface;
    QColor inversePrimary, surfaceTint;
};

struct QuvBorder {
    QColor colour;
    double width = 1;
};

// What the stock controls wear. Controls the toolkit has no widget for (snack bar, navigation
// bar and rail) read their values from here.
struct QuvComponentTheme {
    QColor iconColour;
    QColor dividerColour;
    char32_t backGlyphRtl = 0;
    char32_t backGlyphLtr = 0;
    char32_t closeGlyph = 0;
    char32_t drawerGlyph = 0;
    char32_t backGlyph(Qt::LayoutDirection direction) const
    {
        return direction == Qt::RightToLeft ? backGlyphRtl : backGlyphLtr;
    }

    struct AppBar {
        QColor background, foreground, iconColour, actionsIconColour;
        double elevation = 2;
        double scrolledUnderElevation = 2;
        QColor shadow;
        QColor surfaceTint;
        QuvTextStyle title, toolbar;
        QuvBarStyle bars;
    } appBar;

    struct Card {
        QColor colour, shadow, surfaceTint;
        double elevation = 1;
        double radius = 14;
        QuvBorder border;
    } card;

    struct ListTile {
        QColor iconColour, textColour;
    } listTile;

    // Dialogs, bottom sheets (also their modal background), popup menus, menus, date pickers.
    struct Overlay {
        QColor background, surfaceTint;
    } overlay;

    struct Snack {
        QColor background, actionText;
        QuvTextStyle content;
    } snack;

    QColor progress;

    struct Input {
        bool dense = true;
        QColor fill;
        bool floatingLabelAuto = true;
        bool labelAtStart = true;
        bool alignLabelWithHint = false;
        double radius = 8;
        QuvBorder normal, enabled, disabled, focused, error, focusedError;
    } input;

    struct Buttons {
        double filledRadius = 10;
        QColor outlinedForeground;
        double outlinedRadius = 10;
        QuvBorder outlinedBorder;
        QColor elevatedBackground, elevatedForeground;
        QColor textForeground;
        QColor fabBackground, fabForeground;
    } buttons;

    struct NavRail {
        QColor background, indicator;
        QuvTextStyle selectedLabel, label;
        QColor selectedIcon, icon;
    } navRail;

    struct NavBar {
        QColor background, shadow, surfaceTint, indicator;
        double elevation = 3;
        QuvTextStyle selectedLabel, label;
        QColor selectedIcon, icon;
    } navBar;

    struct Chip {
        QColor background, selected, secondarySelected, checkmark;
        QuvBorder border, selectedBorder;
        double radius = 10;
        QColor label, selectedLabel;
    } chip;

    struct Segmented {
        QColor background, selectedBackground;
        QColor foreground, selectedForeground;
        QuvBorder border;
    } segmented;
};

// The application theme built from one palette: the roles and component settings above, and
// their Qt form (a QPalette and a style sheet) that dresses the stock widgets.
//
// Push buttons pick a look through the dynamic property "quvKind": "filled", "tonal", "outlined",
// "text", "fab", "chip", "segment" (unset: elevated). Input fields showing an error set
// "quvError" to true. A frame with "quvRole" = "snack" is a snack bar.
struct QuvMaterialTheme {
    QString paletteId;
    bool dark = false;
    QString fontFamily;
    QColor pageBackground;
    QColor canvas;
    QColor cardColour;
    QColor dividerColour;
    QuvColorScheme scheme;
    QuvComponentTheme components;

    QPalette palette;
    QString styleSheet;

    // Puts the theme on the whole application: style, palette, default font, style sheet.
    void applyTo(QApplication& app) const;
};

// The cached theme of the current palette for the given system-bar style.
const QuvMaterialTheme& quvMaterialTheme(const QuvBarStyle& bars);

} // namespace quv
