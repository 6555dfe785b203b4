#include "quv_ui/src/shadow_effect.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quv {

namespace {

// The tiles drawn so far, shared by every effect of the same shadows, corner and pixel ratio: a
// screen of cards (home's tiles) draws its layers once rather than once a card.
struct KeptTile {
    QList<BoxShadowEffect::Shadow> shadows;
    double radius = 0;
    qreal ratio = 1;
    QImage tile;
};

bool sameShadows(const QList<BoxShadowEffect::Shadow>& a, const QList<BoxShadowEffect::Shadow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const BoxShadowEffect::Shadow& x, const BoxShadowEffect::Shadow& y) {
            return x.colour == y.colour && x.offset == y.offset && x.blur == y.blur && x.spread == y.spread;
        });
}

std::vector<KeptTile>& keptTiles()
{
    static std::vector<KeptTile> kept;
    return kept;
}

} // namespace

BoxShadowEffect::BoxShadowEffect(QList<Shadow> shadows, double radius, QObject* parent)
    : QGraphicsEffect(parent)
    , _shadows(std::move(shadows))
    , _radius(radius)
{
}

void BoxShadowEffect::setRadius(double radius)
{
    _radius = radius;
    _tile = {};
    _across = {};
    _down = {};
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

void BoxShadowEffect::drawLayers(QPainter* painter, const QRectF& box) const
{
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
}

bool BoxShadowEffect::_drawTiled(QPainter* painter, const QRectF& box)
{
    // The tile holds whole logical pixels: a box off the pixel grid, or a painter that turns or
    // scales, takes the layers themselves.
    if (_shadows.isEmpty() || box != QRectF(box.toRect())
        || painter->transform().type() > QTransform::TxTranslate || !painter->device())
        return false;
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (_tile.isNull() || _tile.devicePixelRatio() != ratio) {
        // Past the corner every layer runs straight and the middle lies inside every layer; the
        // margin holds every layer and offset.
        double inward = 0;
        double reach = 0;
        for (const Shadow& s : _shadows) {
            const double shift = std::max(std::abs(s.offset.x()), std::abs(s.offset.y()));
            inward = std::max(inward, std::max(0.0, s.blur / 2 - s.spread) + shift);
            reach = std::max(reach, std::max(0.0, s.spread + s.blur / 2) + shift);
        }
        _corner = static_cast<int>(std::ceil(std::max(0.0, _radius) + inward)) + 1;
        _margin = static_cast<int>(std::ceil(reach)) + 1;
        const int side = 2 * _corner + 1 + 2 * _margin;
        const int pixels = static_cast<int>(std::ceil(side * ratio));
        _across = {};
        _down = {};
        std::vector<KeptTile>& kept = keptTiles();
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptTile& k) {
            return k.radius == _radius && k.ratio == ratio && sameShadows(k.shadows, _shadows);
        });
        if (found != kept.end()) {
            _tile = found->tile;
        } else {
            _tile = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            _tile.setDevicePixelRatio(ratio);
            _tile.fill(Qt::transparent);
            {
                QPainter tile(&_tile);
                drawLayers(&tile, QRectF(_margin, _margin, 2 * _corner + 1, 2 * _corner + 1));
            }
            // A few kinds of card at a few ratios: the oldest goes once there are many.
            if (kept.size() >= 32)
                kept.erase(kept.begin());
            kept.push_back({ _shadows, _radius, ratio, _tile });
        }
    }
    const QRect b = box.toRect();
    if (b.width() < 2 * _corner + 1 || b.height() < 2 * _corner + 1)
        return false;
    // Columns and rows: the start (margin and corner), the one-pixel middle, the end.
    const double m = _margin;
    const double c = _corner;
    const double tileMiddle = m + c;
    const double srcX[] = { 0, tileMiddle, tileMiddle + 1, tileMiddle + 1 + c + m };
    const double dstX[] = { b.left() - m, b.left() + c, b.left() + b.width() - c, b.left() + b.width() + m };
    const double dstY[] = { b.top() - m, b.top() + c, b.top() + b.height() - c, b.top() + b.height() + m };
    const bool wholeRatio = ratio == std::floor(ratio);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(
                dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
            const QRectF source(srcX[column] * ratio, srcX[row] * ratio,
                (srcX[column + 1] - srcX[column]) * ratio, (srcX[row + 1] - srcX[row]) * ratio);
            if (target.isEmpty())
                continue;
            if (row == 1 && column == 1) {
                // Inside every layer: one colour.
                painter->fillRect(
                    target, _tile.pixelColor(int(source.center().x()), int(source.center().y())));
                continue;
            }
            if (wholeRatio && (row == 1 || column == 1)) {
                // A straight edge, copied from the strip as it is rather than stretched: a stretched
                // copy blends pixel by pixel, a plain one a row at a time.
                const bool across = row != 1;
                const int length
                    = static_cast<int>(std::lround((across ? target.width() : target.height()) * ratio));
                const QImage& strip = _strip(across, length);
                const QRectF part = across ? QRectF(0, source.top(), length, source.height())
                                           : QRectF(source.left(), 0, source.width(), length);
                painter->drawImage(target, strip, part);
                continue;
            }
            painter->drawImage(target, _tile, source);
        }
    }
    painter->restore();
    return true;
}

const QImage& BoxShadowEffect::_strip(bool across, int length)
{
    QImage& strip = across ? _across : _down;
    const int have = across ? strip.width() : strip.height();
    if (!strip.isNull() && have >= length && strip.devicePixelRatio() == _tile.devicePixelRatio())
        return strip;
    // The tile's one-pixel middle, repeated; grown by half again so that a box growing a little
    // each frame does not make a new one each time.
    const int made = std::max(length, have + have / 2);
    const int middle = static_cast<int>((_margin + _corner) * _tile.devicePixelRatio());
    if (across) {
        strip = QImage(made, _tile.height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < _tile.height(); ++y) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(_tile.constScanLine(y))[middle];
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            std::fill(line, line + made, pixel);
        }
    } else {
        strip = QImage(_tile.width(), made, QImage::Format_ARGB32_Premultiplied);
        const auto* source = reinterpret_cast<const QRgb*>(_tile.constScanLine(middle));
        for (int y = 0; y < made; ++y)
            std::copy(source, source + _tile.width(), reinterpret_cast<QRgb*>(strip.scanLine(y)));
    }
    strip.setDevicePixelRatio(_tile.devicePixelRatio());
    return strip;
}

bool BoxShadowEffect::drawShadows(QPainter* painter, const QRectF& box)
{
    if (_drawTiled(painter, box))
        return true;
    drawLayers(painter, box);
    return false;
}

void BoxShadowEffect::draw(QPainter* painter)
{
    drawShadows(painter, sourceBoundingRect(Qt::LogicalCoordinates));
    drawSource(painter);
}

} // namespace quv
