#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace quv {

// Code points of the icon font that the kit itself uses.
namespace Sym {
inline constexpr char32_t backRtl = 0xE5C8;
inline constexpr char32_t backLtr = 0xE5C4;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t drawer = 0xE5D2;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t help = 0xE887;
} // namespace Sym

// Glyphs of the icon font "QuvSymbols". The few code points the font file lacks are drawn from
// the kit's own outlines, so every code point the kit names shows its glyph.
class QuvSymbols {
public:
    // The icon font at a size in logical pixels.
    static QFont font(double px);
    // The font file holds a glyph for the code point.
    static bool inFont(char32_t cp);
    // The kit draws the code point itself (the font lacks it).
    static bool drawn(char32_t cp);
    // The kit's outline of a drawn code point in a 24 x 24 box; empty for others.
    static QPainterPath outline(char32_t cp);
    // Paints the glyph centred in `box`, as large as the box's smaller side.
    static void paint(QPainter& painter, const QRectF& box, char32_t cp, const QColor& colour);
    static QPixmap pixmap(char32_t cp, const QColor& colour, double px, qreal dpr = 1.0);
    static QIcon icon(char32_t cp, const QColor& colour);
    static QString text(char32_t cp);
};

// One glyph of the icon font at a fixed size, as a small widget.
class QuvGlyph : public QWidget {
    Q_OBJECT
public:
    QuvGlyph(char32_t cp, const QColor& colour, double px, QWidget* parent = nullptr);

    char32_t codePoint() const { return _cp; }
    const QColor& colour() const { return _colour; }
    double px() const { return _px; }
    void setCodePoint(char32_t cp);
    void setColour(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char32_t _cp;
    QColor _colour;
    double _px;
};

} // namespace quv
