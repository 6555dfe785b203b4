/*
 * Paints one footer cell per slot in the given range, reading widths, slots and texts from the
 * shared frame at each paint. Only setSlots asks for a repaint here; a change in the frame alone
 * does not.
 */
#include "tavlo/ui/grid/grid_footer.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/ui/grid/grid_frame.h"
#include "tavlo/ui/grid/grid_paint.h"

#include <QPainter>

namespace tavlo {

GridFooter::GridFooter(const GridFrame* frame, QWidget* parent)
    : QWidget(parent)
    , _frame(frame)
{
    setFixedHeight(GridSize::footer);
}

void GridFooter::setSlots(int first, int last)
{
    _first = first;
    _last = last;
    update();
}

QFont GridFooter::textFont() const
{
    QFont font = this->font();
    font.setBold(true);
    return font;
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const quv::QuvMaterialTheme& theme = quv::tavloTheme();
    painter.fillRect(rect(), gridOrSurface(theme.scheme.surfaceContainerHigh, theme.scheme));
    painter.fillRect(QRect(0, 0, width(), 1), theme.dividerColour);
    painter.setFont(textFont());
    painter.setPen(theme.scheme.onSurface);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    for (int i = _first; i < _last && i < int(_frame->sectionWidths.size()); ++i) {
        const int w = _frame->sectionWidths[size_t(i)];
        // Right to left, x counts from the right edge: in a strip 300 wide the first slot, 100
        // wide, starts at 300 - 0 - 100 = 200.
        const QRect box(rtl ? width() - x - w : x, 0, w, height());
        // Moves on before the check below, so a skipped slot still takes up its width.
        x += w;
        const int column = _frame->layout.gridSlots[size_t(i)].column;
        if (column < 0 || column >= _frame->footers.size())
            continue;
        gridPaintText(painter, _frame->textBox(i, box, rtl), _frame->footers[column],
            _frame->source->numeric(column), rtl);
    }
}

} // namespace tavlo
