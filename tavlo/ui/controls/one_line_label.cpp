/*
 * Paints its text on one line, cut to the current width at paint time, so a resize needs no new
 * text and text() stays whole.
 */
#include "tavlo/ui/controls/one_line_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tavlo {

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    // Markup in the text is shown as typed, not interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize OneLineLabel::minimumSizeHint() const
{
    // Only the ellipsis and 2 pixels are demanded, so a layout may squeeze the label below its
    // text's width.
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(QStringLiteral("…")) + 2, QLabel::minimumSizeHint().height());
}

QString OneLineLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void OneLineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, option.palette,
        isEnabled(), shownText(), foregroundRole());
}

} // namespace tavlo
