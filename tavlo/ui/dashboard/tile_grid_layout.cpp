/*
 * Lays child items out in equal cells, row by row, with the column count derived from the width at
 * hand. columnsFor() feeds cellFor(), and heightForWidth() and setGeometry() both use the pair, so
 * the height asked for and the cells placed agree for the same width. The layout owns the items
 * handed to addItem() until takeAt() gives one up.
 */
#include "tavlo/ui/dashboard/tile_grid_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavlo {

TileGridLayout::TileGridLayout(QWidget* parent, int maxCell, int gap, double aspect)
    : QLayout(parent)
    , _maxCell(std::max(1, maxCell))
    , _gap(std::max(0, gap))
    , _aspect(aspect > 0 ? aspect : 1.0)
{
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout()
{
    // Deletes the layout items, not the widgets they wrap, which belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int TileGridLayout::columnsFor(int width) const
{
    // The fewest columns whose cells stay within the largest cell width.
    const int room = std::max(1, width);
    // Adding one gap to the width gives each column a gap of its own: with cells of 180 and gaps
    // of 12, width 372 gives 384 / 192 = 2 columns, while 400 gives 2.15, rounded up to 3.
    return std::max(1, int(std::ceil(double(room + _gap) / double(_maxCell + _gap))));
}

QSize TileGridLayout::cellFor(int width) const
{
    const int columns = columnsFor(width);
    const double cell = std::max(1.0, double(std::max(1, width) - _gap * (columns - 1)) / columns);
    // The height is taken from the unrounded width: 400 in 3 columns is 125.33, so the cell is 125
    // by 108 at aspect 1.15.
    return QSize(int(std::floor(cell)), int(std::floor(cell / _aspect)));
}

void TileGridLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* TileGridLayout::itemAt(int index) const
{
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* TileGridLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int TileGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    if (_items.isEmpty())
        return m.top() + m.bottom();
    const int columns = columnsFor(inner);
    // Rounds up: 5 items in 3 columns give 7 / 3 = 2 rows.
    const int rows = int((_items.size() + columns - 1) / columns);
    return m.top() + m.bottom() + rows * cellFor(inner).height() + (rows - 1) * _gap;
}

QSize TileGridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(80 + m.left() + m.right(), heightForWidth(80 + m.left() + m.right()));
}

QSize TileGridLayout::sizeHint() const
{
    const int columns = int(std::min<qsizetype>(std::max<qsizetype>(1, _items.size()), 4));
    const int width = columns * _maxCell + (columns - 1) * _gap;
    return QSize(width, heightForWidth(width));
}

void TileGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnsFor(area.width());
    const QSize cell = cellFor(area.width());
    for (int i = 0; i < _items.size(); ++i) {
        const int r = i / columns;
        const int c = i % columns;
        const QRect box(area.left() + c * (cell.width() + _gap), area.top() + r * (cell.height() + _gap),
            cell.width(), cell.height());
        // Cells fill from the start edge of the text direction.
        _items[i]->setGeometry(QStyle::visualRect(
            parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight, area, box));
    }
}

} // namespace tavlo
