/*
 * Paints a rounded, antialiased colour behind a plain box or a label, with one helper doing the
 * fill for both.
 */
#include "tavlo/ui/controls/rounded_fill.h"

#include <QPainter>

namespace tavlo {

namespace {

void fillRounded(QWidget* widget, const QColor& fill, double radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

} // namespace

RoundedBox::RoundedBox(const QColor& fill, double radius, QWidget* parent)
    : QWidget(parent)
    , _fill(fill)
    , _radius(radius)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    fillRounded(this, _fill, _radius);
}

PillLabel::PillLabel(const QColor& fill, double radius, const QMargins& padding, QWidget* parent)
    : QLabel(parent)
    , _fill(fill)
    , _radius(radius)
{
    setContentsMargins(padding);
}

void PillLabel::paintEvent(QPaintEvent* event)
{
    // The fill comes first so that the text lands on top of it. The helper's painter has ended by
    // the time QLabel opens its own, as a widget allows only one active painter.
    fillRounded(this, _fill, _radius);
    QLabel::paintEvent(event);
}

} // namespace tavlo
