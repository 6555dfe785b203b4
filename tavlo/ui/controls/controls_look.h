#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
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
enum class Glyph { Backspace, Calendar, Search };
// The kit's code point for a role; draw it with quv::QuvGlyph or quv::QuvSymbols::paint, which
// also cover the glyphs that the icon font lacks.
char32_t glyph(Glyph role);
// The glyph of a role as an icon in a colour.
QIcon icon(Glyph role, const QColor& colour);

// Style sheet of a keypad key: a tonal filled button with rounded corners.
QString keyStyle();

} // namespace tavlo::look
