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
    return QSize(fm.horizontalAdvance(QStringLiteral("…")) + 2, QLabel::minimumSizeHint().height());
}

QString QuvLineLabel::shownText() const
{
    const int width = contentsRect().width();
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
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, option.palette,
        isEnabled(), shownText(), foregroundRole());
}

} // namespace quv
