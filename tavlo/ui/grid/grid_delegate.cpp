/*
 * Sizes and paints the body cells of the grid's views. Every call finds its line and slot in the
 * frame by the index's row and column, so no cell state is kept here and the frame has to outlive
 * the delegate. paint() lays down the background, then the line at the bottom edge, then a glyph
 * for the lead slot or a text for a data column, with group lines handled first and apart.
 * sizeHint() repeats the font choices of paint(), so the two have to change together.
 */
#include "tavlo/ui/grid/grid_delegate.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/grid/grid_frame.h"
#include "tavlo/ui/grid/grid_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tavlo {

GridDelegate::GridDelegate(const GridFrame* frame, QObject* parent)
    : QStyledItemDelegate(parent)
    , _frame(frame)
{
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridEntry* entry = _frame->entryAt(index.row());
    const GridSlot* slot = _frame->slotAt(index.column());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!entry || !slot || slot->column < 0 || text.isEmpty())
        return QSize(0, GridSize::row);
    QFont font = option.font;
    // A group line is tested first, so the source is not asked for the style of a line that is not
    // one of its rows.
    if (entry->isGroup() || _frame->source->rowStyle(entry->row) == GridRowStyle::bold)
        font.setBold(true);
    else if (_frame->source->rowStyle(entry->row) == GridRowStyle::muted)
        font.setItalic(true);
    const bool last = index.column() == int(_frame->layout.gridSlots.size()) - 1;
    // Rounded up, as a text 52.3 wide would be cut in 52 pixels. The last column adds the room the
    // vertical scrollbar covers.
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 2 * GridSize::padding
        + (last ? _frame->endClear : 0);
    return QSize(width, GridSize::row);
}

void GridDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridEntry* entry = _frame->entryAt(index.row());
    const GridSlot* slot = _frame->slotAt(index.column());
    if (!entry || !slot)
        return;
    const quv::QuvMaterialTheme& theme = quv::tavloTheme();
    const quv::QuvColorScheme& scheme = theme.scheme;
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect box = option.rect;
    const QRect textBox = _frame->textBox(index.column(), box, rtl);
    const GridSource& source = *_frame->source;
    // Each return below this line needs its own restore(), or the clip, font and pen would carry
    // over to the next cell.
    painter->save();
    painter->setClipRect(box);

    if (entry->isGroup()) {
        const GridGroup& group = _frame->groups[size_t(entry->group)];
        painter->fillRect(box, gridOrSurface(scheme.surfaceContainerHigh, scheme));
        painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), theme.dividerColour);
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(scheme.primary);
        if (slot->column < 0) {
            const bool collapsed = _frame->folds.isCollapsed(group.key);
            gridPaintGlyph(*painter, box, collapsed ? GridGlyph::groupCollapsed : GridGlyph::groupOpen,
                GridSize::glyph, scheme.primary);
        } else if (slot->column == 0) {
            // The first data column holds the group's label even if it is a number column; later
            // number columns hold subtotals, and other columns stay blank.
            gridPaintText(*painter, textBox, gridGroupLabel(group), false, rtl);
        } else if (source.numeric(slot->column)) {
            gridPaintText(*painter, textBox, _frame->groupFooter(entry->group, slot->column), true, rtl);
        }
        painter->restore();
        return;
    }

    // Zebra counts data lines only, so a group row never shifts the stripes after it.
    painter->fillRect(box, scheme.surface);
    if (_frame->hovered && *_frame->hovered == entry->dataIndex) {
        QColor hover = scheme.primary;
        hover.setAlphaF(0.08f);
        painter->fillRect(box, hover);
    } else if (entry->dataIndex % 2 == 1) {
        painter->fillRect(box, gridOrSurface(scheme.surfaceContainerLow, scheme));
    }
    QColor line = theme.dividerColour;
    // Scales the theme's own opacity: a divider colour of alpha 0.5 is drawn here at 0.2, fainter
    // than under a group.
    line.setAlphaF(line.alphaF() * 0.4f);
    painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), line);

    if (slot->column < 0) {
        // In a grouped grid without menus the lead slot exists for the fold glyphs, and stays
        // empty on data rows.
        if (source.hasMenu())
            gridPaintGlyph(*painter, box, GridGlyph::more, GridSize::glyph, scheme.onSurfaceVariant);
        painter->restore();
        return;
    }
    const GridRowStyle style = source.rowStyle(entry->row);
    QFont font = option.font;
    QColor ink = scheme.onSurface;
    if (style == GridRowStyle::bold) {
        font.setBold(true);
    } else if (style == GridRowStyle::muted) {
        font.setItalic(true);
        ink.setAlphaF(0.55f);
    }
    // A colour from the source replaces the whole ink, the fading of a muted row included, while
    // the italic stays.
    if (const std::optional<QColor> own = source.colour(entry->row, slot->column, scheme))
        ink = *own;
    painter->setFont(font);
    painter->setPen(ink);
    gridPaintText(
        *painter, textBox, source.text(entry->row, slot->column), source.numeric(slot->column), rtl);
    painter->restore();
}

} // namespace tavlo
