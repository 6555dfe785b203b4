/*
 * Draws rounded cards by cutting one small prerendered picture into nine parts. The picture is
 * rendered by the same routine that draws a card directly, so both routes share one shape. It is
 * kept with the pixel ratio and two colours it was made for, and made anew when one of them
 * differs, so cards that share a tile object should share colours.
 */
#include "quv_ui/src/card_tile.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quv {

void QuvCardTile::paintDirect(
    QPainter& painter, const QRectF& box, const QColor& fill, const QColor& line) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side, the one-wide stroke fills whole pixels: on a box starting at 0
    // it covers 0 to 1.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
    painter.restore();
}

bool QuvCardTile::paint(QPainter& painter, const QRect& box, const QColor& fill, const QColor& line)
{
    // Radius 14 gives 16: the arc ends at 14.5, so the column after the corner is plain straight
    // edge.
    const int corner = static_cast<int>(std::ceil(std::max(0.0, _radius))) + 2;
    if (box.width() < 2 * corner + 1 || box.height() < 2 * corner + 1
        || painter.transform().type() > QTransform::TxTranslate || !painter.device()) {
        paintDirect(painter, QRectF(box), fill, line);
        return false;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The radius is not compared, since nothing changes it after construction.
    if (_tile.isNull() || _tile.devicePixelRatio() != ratio || fill != _fill || line != _line) {
        const int side = 2 * corner + 1;
        _tile = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        _tile.setDevicePixelRatio(ratio);
        _tile.fill(Qt::transparent);
        QPainter tile(&_tile);
        paintDirect(tile, QRectF(0, 0, side, side), fill, line);
        _fill = fill;
        _line = line;
    }
    // With corner 16 the tile is cut at 0, 16, 17 and 33; a box at 10, 100 wide, is cut at 10, 26,
    // 94 and 110.
    const double src[] = { 0, double(corner), double(corner) + 1, 2.0 * corner + 1 };
    const double dstX[] = { double(box.left()), double(box.left() + corner),
        double(box.left() + box.width() - corner), double(box.left() + box.width()) };
    const double dstY[] = { double(box.top()), double(box.top() + corner),
        double(box.top() + box.height() - corner), double(box.top() + box.height()) };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(
                dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
            if (row == 1 && column == 1) {
                painter.fillRect(target, fill);
                continue;
            }
            // Source rectangles count in image pixels, targets in logical units, hence the ratio
            // here alone.
            const QRectF source(src[column] * ratio, src[row] * ratio,
                (src[column + 1] - src[column]) * ratio, (src[row + 1] - src[row]) * ratio);
            painter.drawImage(target, _tile, source);
        }
    }
    painter.restore();
    return true;
}

} // namespace quv
