/*
 * Shows one image fitted whole into the widget and lets it be enlarged and dragged. Pinch,
 * touchpad zoom and wheel end in zoomBy(), which changes _scale and _offset; a left drag changes
 * _offset alone. _scale is relative to the fitted size and _offset is the shift of the picture's
 * centre from the widget's centre, and shownRect() joins the two into the rectangle that is
 * painted. Mouse events with no use here are ignored, so that the parent can act on them.
 */
#include "tavlo/ui/pictures/picture_zoom_view.h"

#include "quv_ui/src/symbols.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t zoomBrokenGlyph = 0xE3AD; // broken_image

} // namespace

PictureZoomView::PictureZoomView(QImage image, QWidget* parent)
    : QWidget(parent)
    , _image(std::move(image))
{
    setObjectName(QStringLiteral("viewer.picture"));
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

QRectF PictureZoomView::_fitted() const
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    // A 400 x 200 image in a 300 x 300 page becomes 300 x 150 at (0, 75). Images smaller than the
    // page are enlarged the same way.
    const QSizeF fit = QSizeF(_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
}

QRectF PictureZoomView::shownRect() const
{
    const QRectF fit = _fitted();
    if (fit.isEmpty())
        return fit;
    // Taken from a QRectF because the integer QRect centre of a 100 px widget is 49, not 50.
    const QPointF centre = QRectF(rect()).center();
    const QSizeF size = fit.size() * _scale;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2) + _offset, size);
}

void PictureZoomView::_clamp()
{
    // The picture never leaves more than its own overhang off the page.
    const QSizeF size = _fitted().size() * _scale;
    // A picture 600 px wide on a 400 px page may shift by 100 either way. A side that fits gets 0
    // and stays centred.
    const double maxX = std::max(0.0, (size.width() - width()) / 2);
    const double maxY = std::max(0.0, (size.height() - height()) / 2);
    _offset.setX(std::clamp(_offset.x(), -maxX, maxX));
    _offset.setY(std::clamp(_offset.y(), -maxY, maxY));
}

void PictureZoomView::zoomBy(double factor, const QPointF& anchor)
{
    if (_image.isNull() || !std::isfinite(factor) || factor <= 0)
        return;
    const double next = std::clamp(_scale * factor, 1.0, maxScale);
    // The ratio really reached after the limits, which may be less than the factor asked for;
    // using the factor itself would move the picture at either limit.
    const double applied = next / _scale;
    // Keep the point under the anchor where it is.
    const QPointF centre = QRectF(rect()).center();
    // From scale 1 to 2 with the anchor 100 px right of the centre, the offset becomes (0 - 100) *
    // 2 + 100 = -100.
    _offset = (_offset - (anchor - centre)) * applied + (anchor - centre);
    _scale = next;
    if (_scale <= 1.0)
        _offset = {};
    _clamp();
    update();
}

void PictureZoomView::resetZoom()
{
    _scale = 1.0;
    _offset = {};
    update();
}

bool PictureZoomView::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint().toPoint()));
            gesture->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // The event carries a change, not a scale: 0.05 enlarges by 5 percent. A value of -1
            // or less is turned away by zoomBy().
            zoomBy(1.0 + native->value(), native->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void PictureZoomView::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || _image.isNull()) {
        event->ignore();
        return;
    }
    // One wheel notch, 120 units, multiplies by 1.2 and one back divides by it, so they cancel out
    // between the limits.
    zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

void PictureZoomView::mousePressEvent(QMouseEvent* event)
{
    if (_scale > 1.0 && event->button() == Qt::LeftButton) {
        _panning = true;
        _last = event->position();
        event->accept();
        return;
    }
    // At the fitted size the press goes on to the parent, which lets the viewer's pager begin a
    // swipe.
    event->ignore();
}

void PictureZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_panning) {
        event->ignore();
        return;
    }
    _offset += event->position() - _last;
    // Moved on at each event, so a drag beyond the edge is not stored up and turning back moves
    // the picture at once.
    _last = event->position();
    _clamp();
    update();
}

void PictureZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_panning) {
        event->ignore();
        return;
    }
    _panning = false;
}

void PictureZoomView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (_image.isNull()) {
        QColor dim(Qt::white);
        dim.setAlphaF(0.4);
        const QRectF box(QRectF(rect()).center() - QPointF(32, 32), QSizeF(64, 64));
        quv::QuvSymbols::paint(p, box, zoomBrokenGlyph, dim);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shownRect(), _image);
}

} // namespace tavlo
