/*
 * Draws a text in a limited number of lines and reports the height they need. Measuring, painting
 * and shownLines all go through _linesFor, so they agree on the breaks for a given width. The
 * lines are not kept: they are worked out again on each call from the current text, font and
 * direction, which leaves nothing to refresh but the geometry and the picture.
 */
#include "tavlo/ui/controls/clamped_label.h"

#include "tavlo/ui/controls/clamp_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tavlo {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedLabel::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    // Another text may need another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

QStringList ClampedLabel::_linesFor(int width) const
{
    return clampLines(_text, font(), width, _maxLines, layoutDirection());
}

QStringList ClampedLabel::shownLines() const
{
    return _linesFor(width());
}

int ClampedLabel::heightForWidth(int width) const
{
    // An empty text yields no lines but still takes the height of one.
    const int lines = std::max<int>(1, int(_linesFor(width).size()));
    return lines * QFontMetrics(font()).lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int natural = metrics.horizontalAdvance(_text) + 1;
    // A text 100 pixels wide asks for 101 on one line; one of 500 asks for 320 and the height of
    // its wrapped lines.
    const int width = std::min(natural, 320);
    return QSize(width, heightForWidth(width));
}

QSize ClampedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The label may shrink to a lone ellipsis on one line.
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + 1, metrics.lineSpacing());
}

void ClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A painter takes the program's direction, not the widget's: a path in the Arabic program
    // would lose its leading slash to the far end. Leading is then this label's start side.
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    int y = 0;
    for (const QString& line : _linesFor(width())) {
        painter.drawText(
            QRect(0, y, width(), metrics.lineSpacing()), int(Qt::AlignLeading | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

void ClampedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace tavlo
