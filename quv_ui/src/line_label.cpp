/*
 * Draws a one-line label that is cut with an ellipsis, doing the costly work only when something
 * changed. shownText() caches the elided string; paintEvent() takes it, lays it out into _laid
 * when the text, font, direction, width or horizontal alignment differs from last time, and then
 * draws that layout.
 */
#include "quv_ui/src/line_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace quv {

QuvLineLabel::QuvLineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize QuvLineLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // The label may shrink to the ellipsis, with 2 pixels to spare, while the height stays
    // QLabel's own.
    return QSize(fm.horizontalAdvance(QStringLiteral("…")) + 2, QLabel::minimumSizeHint().height());
}

QString QuvLineLabel::shownText() const
{
    const int width = contentsRect().width();
    // These are all the inputs of elidedText(), so any new input has to join the test. The initial
    // width of -1 matches no normal width and forces the first computation.
    if (width != _shownWidth || text() != _shownOf || font() != _shownFont) {
        _shown = fontMetrics().elidedText(text(), Qt::ElideRight, width);
        _shownOf = text();
        _shownFont = font();
        _shownWidth = width;
    }
    return _shown;
}

void QuvLineLabel::paintEvent(QPaintEvent*)
{
    QString shown = shownText();
    if (shown.isEmpty())
        return;
    // One line, as the style draws a single-line text.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont f = font();
    QPainter painter(this);
    // The painter's direction, the application's, is the one the style aligns and orders by.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const QRect r = contentsRect();
    // Aligned as the style aligns one line: visually, unless the alignment says absolute.
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    // The side has already been mirrored for the direction; AlignAbsolute stops the text layout
    // from mirroring it a second time in right-to-left.
    const Qt::Alignment across = (align & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute;
    if (_laid.text() != shown || _laidFont != f || _laidDirection != direction || _laidWidth != r.width()
        || _laidAlign != across) {
        _laid.setText(shown);
        _laid.setFont(f);
        QTextOption option(across);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(direction);
        _laid.setTextOption(option);
        _laid.setCacheEnabled(true);
        _laid.beginLayout();
        QTextLine line = _laid.createLine();
        if (line.isValid()) {
            line.setLineWidth(r.width());
            line.setPosition(QPointF(0, 0));
        }
        _laid.endLayout();
        _laidTextWidth = line.isValid() ? line.naturalTextWidth() : 0;
        _laidHeight = line.isValid() ? line.height() : 0;
        _laidFont = f;
        _laidDirection = direction;
        _laidWidth = r.width();
        _laidAlign = across;
    }
    // Centred on the line's height; clipped only when it does not fit, as the style does.
    double y = r.top();
    if (align & Qt::AlignBottom)
        y = r.top() + r.height() - _laidHeight;
    else if (align & Qt::AlignVCenter)
        y = r.top() + (r.height() - _laidHeight) / 2;
    painter.setFont(f);
    QStyleOption style;
    style.initFrom(this);
    // The colour is also taken afresh on each paint, so a palette change or a disabled label needs
    // no new layout.
    painter.setPen(QPen(style.palette.brush(foregroundRole()), 1));
    if (_laidTextWidth > r.width() || _laidHeight > r.height())
        painter.setClipRect(r);
    _laid.draw(&painter, QPointF(r.left(), y));
}

} // namespace quv
