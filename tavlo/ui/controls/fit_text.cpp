/*
 * Draws one line of text at its style's font size, or proportionally smaller once the widget is
 * narrower than the text. The size hint and the scale measure the same style font, so a widget
 * given its hinted width draws unscaled.
 */
#include "tavlo/ui/controls/fit_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavlo {

FitText::FitText(const QString& text, const quv::QuvTextStyle& style, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _style(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FitText::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void FitText::setStyle(const quv::QuvTextStyle& style)
{
    if (style == _style)
        return;
    _style = style;
    updateGeometry();
    update();
}

QSize FitText::sizeHint() const
{
    const QFontMetricsF metrics(_style.font());
    // Rounded up with a pixel to spare: a text 100.2 wide asks for 102.
    return QSize(int(std::ceil(metrics.horizontalAdvance(_text))) + 1, int(std::ceil(metrics.height())));
}

QSize FitText::minimumSizeHint() const
{
    return QSize(std::min(sizeHint().width(), 8), sizeHint().height());
}

double FitText::scale() const
{
    const double natural = QFontMetricsF(_style.font()).horizontalAdvance(_text);
    if (natural <= 0 || natural <= width())
        return 1.0;
    // A text 200 wide in 150 px gives 0.75. The floor keeps the point size above zero at width 0.
    return std::max(0.01, width() / natural);
}

void FitText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = _style.font();
    const double factor = scale();
    if (factor < 1.0)
        font.setPointSizeF(font.pointSizeF() * factor);
    painter.setFont(font);
    painter.setPen(_style.colour);
    // Amounts read left to right and stand at the end side of their room.
    painter.setLayoutDirection(Qt::LeftToRight);
    // With the painter fixed to left to right, AlignLeft means the physical left, the end side of
    // a right-to-left widget.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    painter.drawText(rect(), int(side | Qt::AlignVCenter | Qt::TextSingleLine), _text);
}

} // namespace tavlo
