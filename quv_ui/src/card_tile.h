#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace quv {

// A rounded card (one fill, a one-pixel outline) painted from a small card drawn once and kept:
// its corners as drawn, its straight middle stretched (the outline's profile does not change
// along an edge), its inside one fill. Many cards repainted at once (a list that moves) then cost
// a few image copies each instead of an antialiased path apiece. UI thread only.
class QuvCardTile {
public:
    explicit QuvCardTile(double radius)
        : _radius(radius)
    {
    }

    // Paints the card over `box`, a rectangle of whole pixels; true when from the tile, false when
    // the box is smaller than the corners or the painter turns or scales (then path by path).
    bool paint(QPainter& painter, const QRect& box, const QColor& fill, const QColor& line);
    // The card path by path, as the tile holds it.
    void paintDirect(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& line) const;

private:
    double _radius;
    QImage _tile;
    QColor _fill;
    QColor _line;
};

} // namespace quv
