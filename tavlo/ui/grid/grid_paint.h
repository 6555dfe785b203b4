#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace quv {
struct QuvColorScheme;
}

namespace tavlo {

// Glyphs of the grid.
namespace GridGlyph {
inline constexpr char32_t groupOpen = 0xE5CE;
inline constexpr char32_t groupCollapsed = 0xE5CF;
inline constexpr char32_t collapseAll = 0xE5D6;
inline constexpr char32_t expandAll = 0xE5D7;
inline constexpr char32_t sortUp = 0xE5D8;
inline constexpr char32_t sortDown = 0xE5DB;
inline constexpr char32_t more = 0xE5D4;
} // namespace GridGlyph

// Sizes of the grid in logical pixels.
namespace GridSize {
inline constexpr int row = 40;
inline constexpr int header = 46;
inline constexpr int footer = 46;
inline constexpr int padding = 8;
inline constexpr int glyph = 20;
inline constexpr int sortArrow = 14;
} // namespace GridSize

// The scheme colour, or the surface when the theme leaves it unset.
QColor gridOrSurface(const QColor& colour, const quv::QuvColorScheme& scheme);

// One line of text in `box`, cut with an ellipsis. Numeric text sits at the end edge and is
// written left to right whatever the direction; other text sits at the start edge.
void gridPaintText(QPainter& painter, const QRect& box, const QString& text, bool numeric, bool rtl);

// The glyph centred in `box` at `px`.
void gridPaintGlyph(QPainter& painter, const QRect& box, char32_t glyph, double px, const QColor& colour);

} // namespace tavlo
