#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointF>

namespace quv {

// The stock drop shadow of an opaque band (the app bar), kept. QGraphicsDropShadowEffect draws
// the band into an image and blurs it at every paint of the band, a press on a button included;
// here the shadow of a narrow box of the band's height is made once, by that effect's own steps,
// and drawn as its two ends with its middle column stretched between them.
class BandShadowEffect : public QGraphicsEffect {
public:
    BandShadowEffect(
        const QColor& colour, const QPointF& offset, qreal blurRadius, QObject* parent = nullptr);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    // The shadow under an opaque box of `size`, as the stock effect draws it, over the area
    // `boundingRectFor` gives (its top left corner at the image's), the box itself left clear.
    QImage shadowFor(const QSizeF& size, qreal ratio) const;
    // The shadow of a box of `size` just wider than its two ends, kept for every effect alike.
    const QImage& keptEnds(const QSizeF& size, qreal ratio) const;

    QColor _colour;
    QPointF _offset;
    qreal _blur;
    QImage _kept;
    QSizeF _keptSize;
};

} // namespace quv
