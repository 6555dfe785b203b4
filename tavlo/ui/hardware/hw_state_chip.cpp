/*
 * Paints a pill-shaped label with a sign and a text, both coloured by the current state. setState
 * stores state and text, asks for a new layout when the text differs and repaints. In the checking
 * state a timer advances an angle that paintEvent turns into a rotating arc; the other states draw
 * a glyph. The timer runs only while the chip is both checking and visible, so setState, showEvent
 * and hideEvent each bring it up to date.
 */
#include "tavlo/ui/hardware/hw_state_chip.h"

#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "quv_ui/src/symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace tavlo {

namespace {

constexpr int hwChipHeight = 28;
constexpr int hwChipPad = 10;
constexpr int hwChipSign = 16;
constexpr int hwChipGap = 6;

// Used by both sizeHint and paintEvent, so the text is measured in the font it is drawn in.
// Changing the font in one place alone would clip the text or leave a gap.
QFont hwChipFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

HwStateChip::HwStateChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _turn.setInterval(80);
    connect(&_turn, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make one turn in about a second; the modulo keeps
        // the angle between 0 and 330.
        _angle = (_angle + 30) % 360;
        update();
    });
}

QColor HwStateChip::ink(HwState state)
{
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    switch (state) {
    case HwState::checking:
        return scheme.primary;
    case HwState::ok:
        return QColor(0xFF1B7F3B);
    case HwState::reachable:
        return QColor(0xFF0B6E79);
    case HwState::warn:
        return QColor(0xFF8A5A00);
    case HwState::fail:
        return scheme.error;
    case HwState::off:
    case HwState::untested:
        return scheme.outline;
    }
    return scheme.outline;
}

QColor HwStateChip::fill(HwState state)
{
    const quv::QuvColorScheme& scheme = quv::tavloTheme().scheme;
    switch (state) {
    case HwState::checking:
        return scheme.primaryContainer;
    case HwState::ok:
        return QColor(0xFFE3F4E8);
    case HwState::reachable:
        return QColor(0xFFE0F2F3);
    case HwState::warn:
        return QColor(0xFFFFF1D6);
    case HwState::fail:
        return scheme.errorContainer;
    case HwState::off:
        return scheme.surfaceContainerHighest;
    case HwState::untested:
        return scheme.surface;
    }
    return scheme.surface;
}

char32_t HwStateChip::glyph(HwState state)
{
    switch (state) {
    case HwState::checking:
        return 0;
    case HwState::ok:
    case HwState::reachable:
        return 0xE86C; // check circle
    case HwState::warn:
        return 0xE002; // warning
    case HwState::fail:
        return 0xE000; // error
    case HwState::off:
        return 0xE8AC; // power settings
    case HwState::untested:
        return 0xE8FD; // help outline
    }
    return 0;
}

void HwStateChip::setState(HwState state, const QString& text)
{
    if (state == _state && text == _text)
        return;
    // True for any change of text, shorter ones included. A change of state alone needs no new
    // layout, because the sign's slot has the same width in every state.
    const bool wider = text != _text;
    _state = state;
    _text = text;
    setAccessibleName(text);
    _spin();
    if (wider)
        updateGeometry();
    update();
}

QSize HwStateChip::sizeHint() const
{
    const QFontMetrics metrics(hwChipFont(this));
    // A text 50 pixels wide gives 10 + 16 + 6 + 50 + 10 = 92. paintEvent splits the width by the
    // same constants.
    return { hwChipPad + hwChipSign + hwChipGap + metrics.horizontalAdvance(_text) + hwChipPad,
        hwChipHeight };
}

void HwStateChip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A chip set to checking while hidden got no timer from setState, so the turning starts here.
    _spin();
}

void HwStateChip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _turn.stop();
}

void HwStateChip::_spin()
{
    if (_state == HwState::checking && isVisible())
        _turn.start();
    else
        _turn.stop();
}

void HwStateChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ink(_state);
    QColor border = colour;
    border.setAlphaF(0.35);
    // The half pixel inset centres the one pixel pen on the pixel rows, which keeps the border
    // sharp and inside the widget. At a height of 28 the box is 27 high and the corner radius
    // 13.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, fill(_state));
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int signX = rtl ? width() - hwChipPad - hwChipSign : hwChipPad;
    const QRectF sign(signX, (height() - hwChipSign) / 2.0, hwChipSign, hwChipSign);
    if (_state == HwState::checking) {
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the negated start
        // makes the 270 degree arc turn clockwise as _angle grows.
        painter.drawArc(sign.adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
    } else {
        quv::QuvSymbols::paint(painter, sign, glyph(_state), colour);
    }
    painter.setPen(colour);
    painter.setFont(hwChipFont(this));
    const int textStart = hwChipPad + hwChipSign + hwChipGap;
    // Right to left mirrors the parts: at width 92 the sign starts at 66 and the text box runs
    // from 10 to 60, keeping the gap of 6 between them.
    const QRect textBox = rtl ? QRect(hwChipPad, 0, width() - textStart - hwChipPad, height())
                              : QRect(textStart, 0, width() - textStart - hwChipPad, height());
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _text);
}

} // namespace tavlo
