/*
 * Shows a short message over a host widget and hides it after a timeout or a press of its action.
 * A new text replaces the text, the action and the timer together. The bar has no slot in a layout
 * of the host: it sets its own geometry when a text is shown and, through an event filter, when
 * the host is resized.
 */
#include "tavlo/ui/shell/snack_bar.h"

#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace tavlo {

SnackBar::SnackBar(QWidget* parent)
    : QFrame(parent)
    , _text(new QLabel(this))
    , _button(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setProperty("quvRole", QStringLiteral("snack"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, quv::C::toast());
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    _text->setObjectName(QStringLiteral("snackText"));
    _text->setWordWrap(true);

    _button->setObjectName(QStringLiteral("snackAction"));
    _button->setProperty("quvKind", QStringLiteral("text"));
    _button->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->addWidget(_text, 1);
    row->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &SnackBar::pressAction);
    // The host must not be null. Its resize events are the only sign that the bar has to be placed
    // again.
    parent->installEventFilter(this);
    hide();
}

void SnackBar::showText(const QString& text, const QString& actionLabel, std::function<void()> action)
{
    _text->setText(text);
    _action = std::move(action);
    _button->setText(actionLabel);
    // Without an action the button stays hidden, even when a label was given.
    _button->setVisible(static_cast<bool>(_action));
    _place();
    show();
    raise();
    // The old timer must go first, or it would hide the new text before that has had its full
    // time. Ids start at 1, so the 0 of an idle bar matches no timer.
    ShellTimers::current().cancel(_timer);
    _timer = ShellTimers::current().start(showMs, this, [this] {
        _timer = 0;
        hide();
    });
}

QString SnackBar::text() const
{
    // isHidden looks at the bar alone, so the text is also reported while the host window is not
    // on screen.
    return isVisible() || !isHidden() ? _text->text() : QString();
}

QString SnackBar::actionLabel() const
{
    return _action ? _button->text() : QString();
}

void SnackBar::pressAction()
{
    // Moved out and the bar hidden before the call, so an action that shows a new text with its
    // own action does not have that wiped or hidden afterwards.
    auto action = std::move(_action);
    _action = {};
    hide();
    if (action)
        action();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::_place()
{
    QWidget* host = parentWidget();
    // At most 560 wide, with 8 free at each side on a narrow host: a host of 400 gives a width of
    // 384 and a left of 8.
    const int width = qMin(host->width() - 16, 560);
    const int height = qMax(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int left = (host->width() - width) / 2;
    const int bottom = host->height() - height - 12;
    // A refusal is read with the hand on its way to the next control (Save after "Paid is less
    // than the net."): the bar stands at the bottom unless it would lie over a control there, else
    // at the lowest place up the window that covers none (lists and text may lie under it), else at
    // the bottom after all.
    QList<QRect> controls;
    for (const QWidget* widget : host->findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QAbstractButton*>(widget)
            || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
            || qobject_cast<const QComboBox*>(widget);
        // The bar's own button must not count, or the bar would avoid itself. isVisibleTo also
        // holds for controls of a host that is not on screen yet.
        if (control && widget->window() == host->window() && !isAncestorOf(widget)
            && widget->isVisibleTo(host))
            controls.append(QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()));
    }
    const auto free = [&](int y) {
        const QRect bar(left, y, width, height);
        return std::none_of(
            controls.cbegin(), controls.cend(), [&](const QRect& c) { return bar.intersects(c); });
    };
    // The places worth trying: the bottom, and just above each control.
    QList<int> places { bottom };
    for (const QRect& c : std::as_const(controls)) {
        // With a host 600 high and a bar of 48, the bottom place is 540. A control with its top at
        // 550 overlaps that and adds 502, where the bar ends at 549, just clear of it. Places less
        // than 8 from the top are left out.
        if (c.top() - height >= 8 && c.top() - height < bottom)
            places.append(c.top() - height);
    }
    // Largest y first, so the first free place found is the lowest one.
    std::sort(places.begin(), places.end(), std::greater<>());
    const auto found = std::find_if(places.cbegin(), places.cend(), free);
    const int top = found != places.cend() ? *found : bottom;
    setGeometry(left, top, width, height);
}

} // namespace tavlo
