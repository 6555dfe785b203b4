#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace tavlo {

// One picture shown whole (fitted, not cropped) on black, zoomed by the mouse wheel or a pinch and
// panned by dragging while zoomed. Unzoomed, it leaves drags to its parent (the pager's swipe). A
// null picture shows a large dimmed broken-picture icon.
class PictureZoomView : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxScale = 5.0;

    explicit PictureZoomView(QImage image, QWidget* parent = nullptr);

    const QImage& image() const { return _image; }
    double scale() const { return _scale; }
    QPointF offset() const { return _offset; }
    // Zooms by `factor` about `anchor` (widget coordinates), within 1..maxScale.
    void zoomBy(double factor, const QPointF& anchor);
    void resetZoom();
    // Where the picture is drawn now.
    QRectF shownRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF _fitted() const;
    void _clamp();

    QImage _image;
    double _scale = 1.0;
    QPointF _offset;
    QPointF _last;
    bool _panning = false;
};

} // namespace tavlo
