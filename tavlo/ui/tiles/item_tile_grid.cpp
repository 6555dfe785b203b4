/*
 * Derives tile positions from the viewport width, the row number and the scroll bar's value, so no
 * rectangle is stored per tile. The metrics give columns and tile size, tileRect maps a row to
 * viewport coordinates, and indexAt inverts that for a point, so both must keep the same gaps and
 * mirroring. The row count becomes a scroll range in updateGeometries, and the scroll value flows
 * back into painting and hit testing through verticalOffset. Painting walks visibleRange and hands
 * each tile to the item delegate.
 */
#include "tavlo/ui/tiles/item_tile_grid.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace tavlo {

ItemTileGrid::ItemTileGrid(QWidget* parent)
    : QAbstractItemView(parent)
{
    setObjectName(QStringLiteral("tileGrid"));
    // No selection is kept, which is why setSelection and visualRegionForSelection have nothing to
    // do.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ItemTileGrid::Metrics ItemTileGrid::metricsFor(double width)
{
    Metrics m;
    // For n columns, tiles of 130 and the gaps between them take 138n - 8, hence the division by
    // 138 below. A width of 430 leaves 414 usable: 422 / 138 is 3.06, so 4 columns of 97.5. The
    // tiny subtraction keeps an exact fit, such as 406 usable for 3 columns, from rounding up to
    // one more.
    const double usable = std::max(0.0, width - 2 * gap);
    // The fewest columns whose tiles are at most 130 wide.
    m.columns = std::max(1, int(std::ceil((usable + gap) / (maxTileWidth + gap) - 1e-9)));
    m.tileWidth = std::max(0.0, (usable - gap * (m.columns - 1)) / m.columns);
    m.tileHeight = m.tileWidth / aspect;
    return m;
}

int ItemTileGrid::rowCountOfModel() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

QRectF ItemTileGrid::tileRect(int row, const Metrics& m) const
{
    const int line = row / m.columns;
    const int column = row % m.columns;
    double x = gap + column * (m.tileWidth + gap);
    // In a right-to-left layout the same distance is measured from the right edge, so row 0 sits
    // at the top right.
    if (isRightToLeft())
        x = viewport()->width() - x - m.tileWidth;
    const double y = gap + line * (m.tileHeight + gap) - verticalOffset();
    return { x, y, m.tileWidth, m.tileHeight };
}

QRect ItemTileGrid::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCountOfModel())
        return {};
    return tileRect(index.row(), metrics()).toAlignedRect();
}

std::pair<int, int> ItemTileGrid::visibleRange() const
{
    const int count = rowCountOfModel();
    const Metrics m = metrics();
    if (count == 0 || m.tileHeight <= 0)
        return { 0, -1 };
    const double pitch = m.tileHeight + gap;
    const double top = verticalOffset();
    const int firstLine = std::max(0, int(std::floor((top - gap) / pitch)));
    const int lastLine = int(std::floor((top + viewport()->height()) / pitch));
    const int first = std::min(count - 1, firstLine * m.columns);
    const int last = std::min(count - 1, (lastLine + 1) * m.columns - 1);
    return { first, last };
}

void ItemTileGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const Metrics m = metrics();
    const double pitch = m.tileHeight + gap;
    const int line = index.row() / m.columns;
    // A line's tiles start one gap below this value, so scrolling here keeps the gap above them in
    // view; `bottom` likewise includes the gap beneath. With EnsureVisible, a line already wholly
    // in view moves nothing.
    const int top = int(line * pitch);
    const int bottom = int(top + pitch + gap);
    QScrollBar* bar = verticalScrollBar();
    if (hint == PositionAtTop || (hint == EnsureVisible && top < bar->value()))
        bar->setValue(top);
    else if (hint == PositionAtBottom
        || (hint == EnsureVisible && bottom > bar->value() + viewport()->height()))
        bar->setValue(bottom - viewport()->height());
    else if (hint == PositionAtCenter)
        bar->setValue(top - (viewport()->height() - int(pitch)) / 2);
}

QModelIndex ItemTileGrid::indexAt(const QPoint& point) const
{
    const int count = rowCountOfModel();
    const Metrics m = metrics();
    if (count == 0 || m.tileWidth <= 0)
        return {};
    double x = point.x();
    if (isRightToLeft())
        x = viewport()->width() - x;
    const double y = point.y() + verticalOffset();
    const double pitchX = m.tileWidth + gap;
    const double pitchY = m.tileHeight + gap;
    if (x < gap || y < gap)
        return {};
    const int column = int((x - gap) / pitchX);
    const int line = int((y - gap) / pitchY);
    // The gaps between tiles belong to no tile.
    if (column >= m.columns || x - gap - column * pitchX > m.tileWidth
        || y - gap - line * pitchY > m.tileHeight)
        return {};
    // The last line may be partly filled, so a point in one of its empty cells gives a row past
    // the end and no index.
    const int row = line * m.columns + column;
    return row < count ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex ItemTileGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rowCountOfModel();
    if (count == 0)
        return {};
    const int columns = metrics().columns;
    // Without a current tile the move counts from row 0.
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const bool rtl = isRightToLeft();
    switch (cursorAction) {
    case MoveLeft:
        row += rtl ? 1 : -1;
        break;
    case MoveRight:
        row += rtl ? -1 : 1;
        break;
    case MoveUp:
        row -= columns;
        break;
    case MoveDown:
        row += columns;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MovePageUp:
    case MovePageDown: {
        const Metrics m = metrics();
        // A page is the number of whole lines that fit, but at least one, so paging still moves in
        // a viewport lower than a tile. With 600 of height, a pitch of 170.5 and 3 columns, a page
        // is 3 lines or 9 rows.
        const int lines = std::max(1, int(viewport()->height() / (m.tileHeight + gap)));
        row += (cursorAction == MovePageUp ? -1 : 1) * lines * columns;
        break;
    }
    default:
        break;
    }
    // Moves past either end stop at the first or last row, and actions without a case above keep
    // the row they started from.
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int ItemTileGrid::horizontalOffset() const
{
    return 0;
}

int ItemTileGrid::verticalOffset() const
{
    // The scroll value is in pixels, not items, matching the range that updateGeometries sets.
    return verticalScrollBar()->value();
}

bool ItemTileGrid::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void ItemTileGrid::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) { }

QRegion ItemTileGrid::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

void ItemTileGrid::updateGeometries()
{
    const int count = rowCountOfModel();
    const Metrics m = metrics();
    // Rounds up so that a partly filled line counts: 10 items in 3 columns make 4 lines. With
    // tiles 162.5 high the content is 8 + 4 * 170.5 = 690, and a viewport 400 high scrolls from 0
    // to 290.
    const int lines = (count + m.columns - 1) / m.columns;
    const int content = lines == 0 ? 0 : int(std::ceil(gap + lines * (m.tileHeight + gap)));
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, int(m.tileHeight / 3)));
    QAbstractItemView::updateGeometries();
}

void ItemTileGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const auto [first, last] = visibleRange();
    if (last < first || !model())
        return;
    const Metrics m = metrics();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QRectF rect = tileRect(row, m);
        // Tiles outside the area to repaint are skipped before the delegate is called, which also
        // spares the owner's callbacks and the thumbnail request.
        if (!event->rect().intersects(rect.toAlignedRect()))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = rect.toAlignedRect();
        option.state = QStyle::State_Enabled;
        if (index == currentIndex() && hasFocus())
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void ItemTileGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A new width can change the column count and the tile height, and with them the scroll range.
    updateGeometries();
}

void ItemTileGrid::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy);
    // Each tile's position depends on the scroll value, so the viewport is repainted after every
    // scroll.
    viewport()->update();
}

} // namespace tavlo
