#include "tavlo/ui/controls/page_scroll.h"

namespace tavlo {

QSize PageScroll::sizeHint() const
{
    // Skips QScrollArea's, which measures the content.
    return QAbstractScrollArea::sizeHint();
}

} // namespace tavlo
