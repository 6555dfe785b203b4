#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The colours, fonts and icons of the shared controls, gathered in one place so that they come
// from the kit's current palette and icon font.
namespace tavlo::look {

QColor accent();
QColor coatShade();
QColor sub();
QColor ink();

// The text family of the kit at a pixel size.
QFont textFont(int pixelSize);
// The kit's icon font at a pixel size.
QFont iconFont(int pixelSize);

enum class Glyph { Backspace, Calendar, Search, Unfold, Fold };
// The icon font's character for a role.
QString glyph(Glyph role);

// Style sheet of a keypad key: a tonal filled button with rounded corners.
QString keyStyle();

} // namespace tavlo::look
