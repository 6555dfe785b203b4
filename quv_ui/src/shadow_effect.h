#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QList>
#include <QPointF>

namespace quv {

// Box shadows under a rounded widget, drawn outside its bounds. The blur is approximated by
// stacked rounded rectangles that fade outwards, which is close enough at these small opacities.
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

protected:
    void draw(QPainter* painter) override;

private:
    QList<Shadow> _shadows;
    double _radius;
};

} // namespace quv
