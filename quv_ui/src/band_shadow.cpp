#include "quv_ui/src/band_shadow.h"

#include <QPainter>

#include <cmath>
#include <vector>

// The blur of Qt's own drop shadow filter, exported by Qt Widgets for its effects.
QT_BEGIN_NAMESPACE
Q_DECL_IMPORT void qt_blurImage(
    QPainter* painter, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace quv {

BandShadowEffect::BandShadowEffect(
    const QColor& colour, const QPointF& offset, qreal blurRadius, QObject* parent)
    : QGraphicsEffect(parent)
    , _colour(colour)
    , _offset(offset)
    , _blur(blurRadius)
{
}

QRectF BandShadowEffect::boundingRectFor(const QRectF& rect) const
{
    // As the stock effect's filter reaches.
    return rect.united(rect.translated(_offset).adjusted(-_blur, -_blur, _blur, _blur));
}

QImage BandShadowEffect::shadowFor(const QSizeF& size, qreal ratio) const
{
    // The stock filter's own steps (Qt's drop shadow filter), on the band's opaque box: the box
    // moved by the offset, its alpha blurred, then coloured. No scene or effect is drawn for it,
    // which the paint this runs in would not survive.
    const QRectF box(QPointF(0, 0), size);
    const QRectF area = boundingRectFor(box);
    const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    QImage moved(pixels, QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(ratio);
    moved.fill(Qt::transparent);
    {
        QPainter painter(&moved);
        painter.fillRect(box.translated(-area.topLeft() + _offset), Qt::black);
    }
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        qt_blurImage(&painter, moved, _blur, false, true);
    }
    QPainter painter(&shadow);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), area.size()), _colour);
    // The band covers its own box; only its shadow is kept.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(box.translated(-area.topLeft()), Qt::transparent);
    return shadow;
}

void BandShadowEffect::draw(QPainter* painter)
{
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF area = boundingRectFor(box);
    // Past the corners' reach every column of the shadow is the same: a box a little wider than
    // both corners gives the ends as they are and one column to stretch between them. Its shadow
    // is kept for every band of that height, colour and reach (each page's bar).
    const int reach = int(std::ceil(2 * _blur + std::abs(_offset.x()))) + 1;
    // Of the band's own parity: the stock blur halves the picture first, and its right end then
    // falls on the same pixel pairs.
    const qreal narrow = 2 * reach + 1 + (int(box.width()) % 2 == 0 ? 1 : 0);
    if (box.width() < narrow + 1 || box != QRectF(box.toRect())) {
        if (_kept.isNull() || _keptSize != box.size() || _kept.devicePixelRatio() != ratio) {
            _kept = shadowFor(box.size(), ratio);
            _keptSize = box.size();
        }
        painter->drawImage(area.topLeft(), _kept);
        drawSource(painter);
        return;
    }
    const QImage& ends = keptEnds(QSizeF(narrow, box.height()), ratio);
    const QRectF endsArea = boundingRectFor(QRectF(QPointF(0, 0), QSizeF(narrow, box.height())));
    const qreal left = reach - endsArea.left();
    const qreal right = endsArea.right() - (narrow - reach);
    const qreal h = endsArea.height();
    const auto device = [ratio](const QRectF& r) {
        return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    };
    painter->drawImage(QRectF(area.left(), area.top(), left, h), ends, device(QRectF(0, 0, left, h)));
    painter->drawImage(QRectF(area.right() - right, area.top(), right, h), ends,
        device(QRectF(endsArea.width() - right, 0, right, h)));
    painter->drawImage(QRectF(area.left() + left, area.top(), area.width() - left - right, h), ends,
        device(QRectF(left, 0, 1, h)));
    drawSource(painter);
}

const QImage& BandShadowEffect::keptEnds(const QSizeF& size, qreal ratio) const
{
    struct Kept {
        QColor colour;
        QPointF offset;
        qreal blur;
        QSizeF size;
        QImage image;
    };
    static std::vector<Kept> kept;
    for (const Kept& k : kept) {
        if (k.colour == _colour && k.offset == _offset && k.blur == _blur && k.size == size
            && k.image.devicePixelRatio() == ratio)
            return k.image;
    }
    kept.push_back({ _colour, _offset, _blur, size, shadowFor(size, ratio) });
    return kept.back().image;
}

} // namespace quv
