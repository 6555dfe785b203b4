#include "quv_ui/src/shadow_effect.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quv {

BoxShadowEffect::BoxShadowEffect(QList<Shadow> shadows, double radius, QObject* parent)
    : QGraphicsEffect(parent)
    , _shadows(std::move(shadows))
    , _radius(radius)
{
}

void BoxShadowEffect::setRadius(double radius)
{
    _radius = radius;
    update();
}

QRectF BoxShadowEffect::boundingRectFor(const QRectF& rect) const
{
    QRectF out = rect;
    for (const Shadow& s : _shadows) {
        const double grow = std::max(0.0, s.blur + s.spread);
        out = out.united(rect.translated(s.offset).adjusted(-grow, -grow, grow, grow));
    }
    return out;
}

void BoxShadowEffect::draw(QPainter* painter)
{
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Shadow& s : _shadows) {
        const int layers = std::max(1, static_cast<int>(std::ceil(s.blur / 2)));
        QColor layer = s.colour;
        layer.setAlphaF(s.colour.alphaF() / layers);
        painter->setBrush(layer);
        for (int k = 0; k < layers; ++k) {
            // From the outermost (blur edge) inwards; the inner layers pile up to the full opacity.
            const double grow = s.spread + s.blur * (1.0 - (k + 0.5) / layers) - s.blur / 2;
            const QRectF r = box.translated(s.offset).adjusted(-grow, -grow, grow, grow);
            if (r.width() <= 0 || r.height() <= 0)
                continue;
            const double radius = std::max(0.0, _radius + grow);
            painter->drawRoundedRect(r, radius, radius);
        }
    }
    painter->restore();
    drawSource(painter);
}

} // namespace quv
