#include "tavlo/ui/grid/grid_paint.h"

#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/core/ltr_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace tavlo {

QColor gridOrSurface(const QColor& colour, const quv::QuvColorScheme& scheme)
{
    return colour.isValid() ? colour : scheme.surface;
}

void gridPaintText(QPainter& painter, const QRect& box, const QString& text, bool numeric, bool rtl)
{
    if (text.isEmpty())
        return;
    const QRect inner = box.adjusted(GridSize::padding, 0, -GridSize::padding, 0);
    // A minus stays before its number in text cells too.
    const QString shown
        = ltrSignedNumbers(painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // The end edge is the left one in right-to-left screens.
    const bool right = numeric ? !rtl : rtl;
    // Absolute: the text direction set below would mirror a plain side once more.
    option.setAlignment(Qt::AlignAbsolute | (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    option.setTextDirection(numeric ? Qt::LeftToRight : (rtl ? Qt::RightToLeft : Qt::LeftToRight));
    painter.drawText(QRectF(inner), shown, option);
}

void gridPaintGlyph(QPainter& painter, const QRect& box, char32_t glyph, double px, const QColor& colour)
{
    const QRectF square(box.center().x() - px / 2 + 0.5, box.center().y() - px / 2 + 0.5, px, px);
    quv::QuvSymbols::paint(painter, square, glyph, colour);
}

} // namespace tavlo
