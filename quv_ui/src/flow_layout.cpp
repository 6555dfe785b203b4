/*
 * Arranges a widget's items in rows that wrap when the next one no longer fits. doLayout does both
 * the measuring and the placing: heightForWidth runs it with apply off and setGeometry with apply
 * on, so the height reported to Qt and the rows on screen come from the same arithmetic. The
 * layout owns its items until takeAt hands one over.
 */
#include "quv_ui/src/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace quv {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , _gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Each item leaves the list before it is deleted, and the null from an empty list ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which is how Qt's walks over a layout
    // find the end.
    return _items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width the flow would like when nothing wraps.
    int width = 0, height = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? _gap : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const int avail = std::max(1, area.width());
    int x = 0, y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint();
        if (hint.width() > avail) {
            hint.setWidth(avail);
            if (item->hasHeightForWidth())
                hint.setHeight(item->heightForWidth(avail));
        }
        // x is measured from the start edge and already includes the gap after the last item. With
        // 100 available, a gap of 8 and items 40 wide, the second spans 48 to 88 and the third
        // would end at 136, so it wraps. Without x > 0, an item as wide as the row could leave an
        // empty row above itself.
        if (x > 0 && x + hint.width() > avail) {
            x = 0;
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is the last pixel inside the area, hence the + 1 when counting back
            // from the right edge.
            const int left = rtl ? area.right() + 1 - x - hint.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + _gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The top margin is already in y through area.y(), so only the bottom one is added.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace quv
