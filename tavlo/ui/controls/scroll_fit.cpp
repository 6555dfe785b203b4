#include "tavlo/ui/controls/scroll_fit.h"

#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace tavlo {

namespace {

void fitScrollNow(QScrollArea* area, int most)
{
    if (!area->widget())
        return;
    area->setMinimumHeight(std::min(area->widget()->sizeHint().height(), most));
    if (QWidget* dialog = area->window(); dialog && dialog->isVisible())
        dialog->adjustSize();
}

} // namespace

void fitScrollToContent(QScrollArea* area, int most)
{
    if (!area || !area->widget())
        return;
    fitScrollNow(area, most);
    // Widgets just added under a shown parent show only once the event loop gets to them, and
    // until then their layout counts them out: measure again then.
    if (area->isVisible()) {
        QMetaObject::invokeMethod(
            area,
            [area = QPointer<QScrollArea>(area), most] {
                if (area)
                    fitScrollNow(area, most);
            },
            Qt::QueuedConnection);
    }
}

} // namespace tavlo
