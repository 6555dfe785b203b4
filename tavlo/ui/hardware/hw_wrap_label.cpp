/*
 * Caches the heights QLabel measures, one per width, and empties the cache when the text differs
 * or a change event touches the metrics.
 */
#include "tavlo/ui/hardware/hw_wrap_label.h"

#include <QEvent>

namespace tavlo {

HwWrapLabel::HwWrapLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int HwWrapLabel::heightForWidth(int width) const
{
    // QLabel::setText is not virtual, so a changed text can only be noticed here, on the next
    // question.
    if (_for != text()) {
        _heights.clear();
        _for = text();
    }
    const auto it = _heights.constFind(width);
    if (it != _heights.constEnd())
        return *it;
    const int height = QLabel::heightForWidth(width);
    _heights.insert(width, height);
    return height;
}

void HwWrapLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ContentsRectChange)
        _heights.clear();
    QLabel::changeEvent(event);
}

} // namespace tavlo
