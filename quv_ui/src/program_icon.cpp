#include "quv_ui/src/program_icon.h"

#include "quv_ui/src/dash.h"
#include "quv_ui/src/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quv {

QImage ProgramIcon::image(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size, size);
    // The about page's logo: corner radius 26 and a mark 64 high on 120 pixels.
    const double radius = size * 26.0 / 120.0;
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, C::deep());
    gradient.setColorAt(1, C::deeper());
    painter.fillPath(shape, gradient);
    const double markHeight = size * 64.0 / 120.0;
    const double markWidth = markHeight * QuvMarkPainter::designWidth / QuvMarkPainter::designHeight;
    painter.translate((size - markWidth) / 2, (size - markHeight) / 2);
    QuvMarkPainter(1.0, C::onDeep()).paint(painter, QSizeF(markWidth, markHeight));
    return picture;
}

QIcon ProgramIcon::icon()
{
    QIcon icon;
    for (const int size : sizes)
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

} // namespace quv
