/*
 * Paints three small widgets directly, without child widgets: a line shrunk to its room, a text
 * clamped to a number of lines, and a glyph that follows the layout direction. LinesLabel fills
 * its caches from const methods, keyed by width and direction where these matter; they stay right
 * because its text, style and line limit have no setter. One that is added must reset them.
 */
#include "tavlo/ui/controls/home_labels.h"

#include "tavlo/ui/controls/clamp_lines.h"

#include "quv_ui/src/symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

FitLabel::FitLabel(const quv::QuvTextStyle& style, QWidget* parent)
    : QWidget(parent)
    , _style(style)
{
    setFont(style.font());
    // Ignored across, so the text's length does not steer the width; drawnPointSize adapts to
    // whatever width results.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FitLabel::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

double FitLabel::drawnPointSize() const
{
    const QFont base = _style.font();
    const double need = QFontMetricsF(base).horizontalAdvance(_text);
    const double room = std::max(1, width());
    if (need <= room)
        return base.pointSizeF();
    // At 16 pt, a text 200 wide in 100 px is drawn at 8 pt. It never goes below 1 pt, so a very
    // narrow label can still cut its text.
    return std::max(1.0, base.pointSizeF() * room / need);
}

QSize FitLabel::sizeHint() const
{
    const QFontMetricsF m(_style.font());
    return QSize(int(std::ceil(m.horizontalAdvance(_text))), int(std::ceil(m.height())));
}

QSize FitLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = _style.font();
    font.setPointSizeF(drawnPointSize());
    painter.setFont(font);
    painter.setPen(_style.colour.isValid() ? _style.colour : palette().color(QPalette::WindowText));
    painter.drawText(
        rect(), int(Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading)), _text);
}

LinesLabel::LinesLabel(const QString& text, const quv::QuvTextStyle& style, int lines, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _style(style)
    , _lines(std::max(1, lines))
{
    setFont(style.font());
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList LinesLabel::shownLines(int width) const
{
    // The direction is part of the key because clampLines takes it too. The initial width of -1
    // makes the first real width a miss.
    if (width != _linesWidth || layoutDirection() != _linesDirection) {
        _linesKept = clampLines(_text, _style.font(), width, _lines, layoutDirection());
        _linesWidth = width;
        _linesDirection = layoutDirection();
    }
    return _linesKept;
}

double LinesLabel::_lineSpacing() const
{
    if (_spacing < 0)
        _spacing = QFontMetricsF(_style.font()).lineSpacing();
    return _spacing;
}

int LinesLabel::_heightOf(const QStringList& lines) const
{
    // No lines still count as one. At a spacing of 19.5, three lines need 58.5 and get 59.
    return int(std::ceil(_lineSpacing() * double(std::max<qsizetype>(1, lines.size()))));
}

int LinesLabel::heightForWidth(int width) const
{
    return _heightOf(shownLines(width));
}

QSize LinesLabel::sizeHint() const
{
    if (!_hint.isValid() || _hintDirection != layoutDirection()) {
        const QFontMetricsF m(_style.font());
        // Both sides use the 160 limit, though a text 90 wide asks for only 90. Calling clampLines
        // directly leaves the lines kept for the last width in place.
        _hint = QSize(int(std::ceil(std::min(m.horizontalAdvance(_text), 160.0))),
            _heightOf(clampLines(_text, _style.font(), 160, _lines, layoutDirection())));
        _hintDirection = layoutDirection();
    }
    return _hint;
}

QSize LinesLabel::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(_lineSpacing())));
}

void LinesLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(_style.font());
    painter.setPen(_style.colour.isValid() ? _style.colour : palette().color(QPalette::WindowText));
    const QStringList lines = shownLines(width());
    const double step = _lineSpacing();
    // Two lines of 20 in a height of 60 start at 10. With too little height they start at 0 and
    // run out at the bottom.
    const double top = std::max(0.0, (height() - step * double(lines.size())) / 2);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box(0, top + step * i, width(), step);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    }
}

DirectedGlyph::DirectedGlyph(char32_t cp, const QColor& colour, double px, QWidget* parent)
    : QWidget(parent)
    , _cp(cp)
    , _colour(colour)
    , _px(px)
{
    setFixedSize(sizeHint());
}

QSize DirectedGlyph::sizeHint() const
{
    const int side = int(std::ceil(_px));
    return QSize(side, side);
}

void DirectedGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mirrored()) {
        // Flipping x alone would put the glyph left of the widget; moving the origin to the right
        // edge first maps 0 to the width and back.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    quv::QuvSymbols::paint(painter, QRectF(rect()), _cp, _colour);
}

} // namespace tavlo
