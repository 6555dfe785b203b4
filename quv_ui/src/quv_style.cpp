#include "quv_ui/src/quv_style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace quv {

QuvStyle::QuvStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QuvStyle::ButtonLabel QuvStyle::buttonLabel(const QStyleOptionButton& button, int textWidth)
{
    const QRect area = button.rect;
    const QSize icon = button.iconSize.boundedTo(area.size());
    const int gap = textWidth > 0 ? iconSpacing : 0;
    // A label too long for the button gives up its end, never the icon.
    const int text = std::max(0, std::min(textWidth, area.width() - icon.width() - gap));
    const int group = icon.width() + gap + text;
    const int left = area.left() + (area.width() - group) / 2;
    const int iconTop = area.top() + (area.height() - icon.height()) / 2;
    ButtonLabel out;
    if (button.direction == Qt::RightToLeft) {
        out.text = QRect(left, area.top(), text, area.height());
        out.icon = QRect(QPoint(left + text + gap, iconTop), icon);
    } else {
        out.icon = QRect(QPoint(left, iconTop), icon);
        out.text = QRect(left + icon.width() + gap, area.top(), text, area.height());
    }
    return out;
}

void QuvStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || !button || button->icon.isNull() || button->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    drawIconLabel(*button, painter, widget);
}

void QuvStyle::drawIconLabel(
    const QStyleOptionButton& buttonOption, QPainter* painter, const QWidget* widget) const
{
    const QStyleOptionButton* button = &buttonOption;
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
        flags |= Qt::TextHideMnemonic;
    const QFontMetrics metrics = painter->fontMetrics();
    const int textWidth = metrics.boundingRect(button->rect, flags, button->text).width();
    const ButtonLabel at = buttonLabel(*button, textWidth);

    QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (button->state & State_HasFocus))
        mode = QIcon::Active;
    const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap
        = button->icon.pixmap(at.icon.size(), painter->device()->devicePixelRatio(), mode, state);
    proxy()->drawItemPixmap(painter, at.icon, Qt::AlignCenter, pixmap);

    // The rectangle is already where the label goes: its alignment must not be mirrored again.
    const QString text = at.text.width() < textWidth
        ? metrics.elidedText(button->text, Qt::ElideRight, at.text.width(), flags)
        : button->text;
    proxy()->drawItemText(painter, at.text, flags | Qt::AlignAbsolute | Qt::AlignLeft, button->palette,
        button->state & State_Enabled, text, QPalette::ButtonText);
}

namespace {

// What QPushButton::initStyleOption gives, from the button's public state.
QStyleOptionButton quvButtonOption(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button->menu())
        option.features |= QStyleOptionButton::HasMenu;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->isDown())
        option.state |= QStyle::State_Sunken;
    if (button->isChecked())
        option.state |= QStyle::State_On;
    if (!button->isFlat() && !button->isDown())
        option.state |= QStyle::State_Raised;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

} // namespace

bool QuvStyle::paintIconButton(QPushButton* button)
{
    if (button->icon().isNull() || button->text().isEmpty())
        return false;
    // With a style sheet the label is drawn by the sheet's own base code, which never reaches this
    // style; so the whole button is painted here: the sheet's bevel, this style's label, the focus.
    QStyle* style = button->style();
    QPainter painter(button);
    QStyleOptionButton option = quvButtonOption(button);
    style->drawControl(CE_PushButtonBevel, &option, &painter, button);
    QStyleOptionButton label = option;
    label.rect = style->subElementRect(SE_PushButtonContents, &option, button);
    painter.setFont(button->font());
    painter.setPen(button->palette().color(QPalette::ButtonText));
    drawIconLabel(label, &painter, button);
    return true;
}

bool QuvStyle::showsFocusRing(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void QuvStyle::paintFocusRing(QPainter& painter, const QRectF& area, double radius, const QColor& colour)
{
    // The stroke is centred on its path: half its width in from the inset keeps all of it inside.
    const double in = focusRingInset + focusRingWidth / 2;
    const QRectF ring = area.adjusted(in, in, -in, -in);
    if (ring.width() <= 0 || ring.height() <= 0)
        return;
    const double r = std::max(0.0, radius - in);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

void QuvStyle::paintButtonFocus(QWidget* button) const
{
    if (!showsFocusRing(button))
        return;
    // The label's colour stands out on every kind of button, filled or clear.
    QPainter painter(button);
    const double radius = qobject_cast<QToolButton*>(button) ? 8 : 10;
    paintFocusRing(painter, QRectF(button->rect()), radius, button->palette().color(QPalette::ButtonText));
}

void QuvStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Buttons get the ring after they are painted; the stock frame would draw a second mark.
    if (element == PE_FrameFocusRect
        && (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget)))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QuvStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The stock delegate of a combo box's list sizes each entry to its own text with no room above
    // or below it, so the last entry ends at the list's edge and the window under the list seems to
    // show through it; a styled delegate takes the kit's entry height and padding from the style
    // sheet. A delegate of the screen's own is left as it is.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QAbstractItemDelegate* delegate = combo->itemDelegate();
        if (delegate && qstrcmp(delegate->metaObject()->className(), "QComboBoxDelegate") == 0)
            combo->setItemDelegate(new QStyledItemDelegate(combo));
    }
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))
        widget->installEventFilter(this);
}

void QuvStyle::unpolish(QWidget* widget)
{
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool QuvStyle::eventFilter(QObject* watched, QEvent* event)
{
    // Style sheet rules on "quvKind" are matched when a widget is polished; a kind given later
    // (after the button was added to a layout or a button box) takes effect at once this way.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "quvKind") {
        auto* widget = static_cast<QWidget*>(watched);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
        return false;
    }
    if (event->type() == QEvent::Paint) {
        // The button paints itself (or is painted here), then the focus ring goes over it; the
        // paint event is still being delivered, so the button may be painted on.
        auto* widget = static_cast<QWidget*>(watched);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !paintIconButton(button))
            static_cast<QObject*>(widget)->event(event);
        paintButtonFocus(widget);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (enter && mods == Qt::NoModifier && button && button->isEnabled() && button->hasFocus()) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

} // namespace quv
