#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QList>
#include <QPointF>

namespace quv {

// Box shadows under a rounded widget, drawn outside its bounds. The blur is approximated by
// stacked rounded rectangles that fade outwards, which is close enough at these small opacities.
//
// The layers are drawn once, around a small box, into a tile kept per pixel ratio and shared by
// every effect of the same shadows and corner (on the GUI thread); a box of any size takes the
// tile's corners as they are and stretches its straight middle, along which the layers' profile
// does not change. Many cards repainted at once (a list that moves) then cost a
// few image copies each rather than their layers' antialiased fills.
class BoxShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    struct Shadow {
        QColor colour;
        QPointF offset;
        double blur = 0;
        double spread = 0;
    };

    BoxShadowEffect(QList<Shadow> shadows, double radius, QObject* parent = nullptr);

    const QList<Shadow>& shadows() const { return _shadows; }
    void setRadius(double radius);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The shadows of `box` (in the painter's coordinates) as `draw` paints them: from the tile
    // when the box lies on whole pixels, is larger than the tile's corners and the painter only
    // moves (true then), else layer by layer.
    bool drawShadows(QPainter* painter, const QRectF& box);
    // Layer by layer, as the tile holds them.
    void drawLayers(QPainter* painter, const QRectF& box) const;

protected:
    void draw(QPainter* painter) override;

private:
    bool _drawTiled(QPainter* painter, const QRectF& box);
    // The tile's straight middle repeated to at least `length` device pixels: across (the top
    // and bottom edges) or down (the sides).
    const QImage& _strip(bool across, int length);

    QList<Shadow> _shadows;
    double _radius;
    QImage _tile;
    QImage _across;
    QImage _down;
    // The room of the tile around its box, and the box's corner, in logical pixels.
    int _margin = 0;
    int _corner = 0;
};

} // namespace quv
