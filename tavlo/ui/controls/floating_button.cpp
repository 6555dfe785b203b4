#include "tavlo/ui/controls/floating_button.h"

#include <QRect>
#include <QWidget>

namespace tavlo {

void placeFloatingButton(QWidget* button, const QWidget* area, QSize size)
{
    if (!button || !area)
        return;
    const int margin = 16;
    const int y = area->height() - size.height() - margin;
    const int x = area->layoutDirection() == Qt::RightToLeft ? margin : area->width() - size.width() - margin;
    button->setGeometry(QRect(QPoint(x, y), size));
    button->raise();
}

} // namespace tavlo
