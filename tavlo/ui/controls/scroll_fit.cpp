#include "tavlo/ui/controls/scroll_fit.h"

#include <QScrollArea>

#include <algorithm>

namespace tavlo {

void fitScrollToContent(QScrollArea* area, int most)
{
    if (!area || !area->widget())
        return;
    area->setMinimumHeight(std::min(area->widget()->sizeHint().height(), most));
    if (QWidget* dialog = area->window(); dialog && dialog->isVisible())
        dialog->adjustSize();
}

} // namespace tavlo
