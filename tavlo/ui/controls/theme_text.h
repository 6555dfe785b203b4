#pragma once

#include "quv_ui/src/type.h"

#include <QColor>

// The text roles and the few colour roles of the application theme that screens name by role
// ("the theme's medium title style", "the colour scheme's outline colour"), for the current
// palette. Sizes are those of the toolkit's type scale.
namespace tavlo::ThemeText {

quv::QuvTextStyle titleLarge();
quv::QuvTextStyle titleMedium();
quv::QuvTextStyle titleSmall();
quv::QuvTextStyle bodyLarge();
quv::QuvTextStyle bodySmall();
quv::QuvTextStyle labelSmall();

QColor primary();
QColor outline();
QColor secondaryContainer();
// Titles and icons of controls that cannot be used.
QColor disabled();

// The fill of a choice chip and the text on it, selected or not, as the kit's chip theme gives
// them. Text inside a chip is a label of its own, which the style sheet's checked state does not
// reach, so the chip hands it these.
QColor chipFill(bool selected);
QColor chipLabel(bool selected);

} // namespace tavlo::ThemeText
