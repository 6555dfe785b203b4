/*
 * Paints header sections by hand from the shared frame: a fold glyph in the lead section,
 * elsewhere a title and, in the sort column, an arrow. paintSection has gridHeaderLines break and
 * cut the title for the room beside the arrow, measures the widest line, and places title and
 * arrow as one block. Measuring and painting both use titleFont, so the two agree.
 */
#include "tavlo/ui/grid/grid_header.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/grid/grid_frame.h"
#include "tavlo/ui/grid/grid_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tavlo {

namespace {

// Lays `text` out in at most two lines of `width`, the second cut with an ellipsis.
QStringList gridHeaderLines(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return { text };
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return { text };
    }
    first.setLineWidth(width);
    layout.endLayout();
    const int cut = first.textLength();
    // Wrapping breaks between words, so one long word can overflow the first line and take the
    // whole text with it. That is why the head is cut with an ellipsis too, and why nothing may be
    // left for a second line.
    const QString head = text.left(cut).trimmed();
    const QString rest = text.mid(cut).trimmed();
    if (rest.isEmpty())
        return { metrics.elidedText(head, Qt::ElideRight, width) };
    return { metrics.elidedText(head, Qt::ElideRight, width),
        metrics.elidedText(rest, Qt::ElideRight, width) };
}

} // namespace

GridHeader::GridHeader(const GridFrame* frame, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , _frame(frame)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    // Keeps the user from dragging sections to another width; the minimum of 0 below lets a
    // section be narrower than the style would allow.
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setFixedHeight(GridSize::header);
}

QSize GridHeader::sizeHint() const
{
    // Only the height is read (the view places the header itself); the base's hint would lay out
    // every title in the style's font on each change of the columns just to throw it away.
    return QSize(length(), GridSize::header);
}

QFont GridHeader::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const GridSlot* slot = _frame->slotAt(logicalIndex);
    if (!slot)
        return;
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, gridOrSurface(scheme.surfaceContainerHighest, scheme));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (slot->column < 0) {
        // Matches GridFolds::toggleAll, which unfolds when something is folded and folds all
        // groups otherwise.
        if (_frame->source->grouped()) {
            gridPaintGlyph(*painter, rect,
                _frame->folds.anyCollapsed() ? GridGlyph::expandAll : GridGlyph::collapseAll, GridSize::glyph,
                scheme.onSurfaceVariant);
        }
        // The early return needs its own restore to match the save above.
        painter->restore();
        return;
    }
    const GridSource& source = *_frame->source;
    const bool numeric = source.numeric(slot->column);
    const bool sorted = _frame->sortable && _frame->sort.column && *_frame->sort.column == slot->column;
    const QFont font = titleFont();
    painter->setFont(font);
    painter->setPen(scheme.onSurface);

    const int arrow = sorted ? GridSize::sortArrow + 2 : 0;
    const QRect inner
        = _frame->textBox(logicalIndex, rect, rtl).adjusted(GridSize::padding, 0, -GridSize::padding, 0);
    // At least 1, so a section narrower than its padding still gives the line layout a positive
    // width.
    const QStringList lines
        = gridHeaderLines(source.title(slot->column), font, std::max(inner.width() - arrow, 1));
    const QFontMetrics metrics(font);
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    textWidth = std::min(textWidth, std::max(inner.width() - arrow, 0));
    // Titles sit at the start edge, numeric ones at the end edge; the arrow follows the title.
    const bool alignRight = numeric ? !rtl : rtl;
    // A section 120 wide at x 0, without scrollbar clearance, has its inner box from 8 to 112. A
    // sorted numeric title 50 wide makes a block of 50 + 16 = 66, which left to right starts at
    // 112 - 66 = 46, with the arrow at 46 + 50 + 2 = 98. Right to left, a sorted text title has
    // the same block, with the arrow at 46 and the title at 46 + 16 = 62.
    const int blockWidth = textWidth + arrow;
    const int blockLeft = alignRight ? inner.right() + 1 - blockWidth : inner.left();
    const int textLeft = rtl ? blockLeft + arrow : blockLeft;
    const QRect textBox(textLeft, inner.top(), textWidth, inner.height());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(QRectF(textBox), lines.join(u'\n'), option);
    if (sorted) {
        const int arrowLeft = rtl ? blockLeft : blockLeft + textWidth + 2;
        gridPaintGlyph(*painter, QRect(arrowLeft, inner.top(), GridSize::sortArrow, inner.height()),
            _frame->sort.ascending ? GridGlyph::sortUp : GridGlyph::sortDown, GridSize::sortArrow,
            scheme.onSurface);
    }
    painter->restore();
}

} // namespace tavlo
