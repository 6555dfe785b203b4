#include "tavlo/ui/shell/snack_bar.h"

#include "quv_ui/src/material.h"
#include "quv_ui/src/palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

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
    parent->installEventFilter(this);
    hide();
}

void SnackBar::showText(const QString& text, const QString& actionLabel, std::function<void()> action)
{
    _text->setText(text);
    _action = std::move(action);
    _button->setText(actionLabel);
    _button->setVisible(static_cast<bool>(_action));
    _place();
    show();
    raise();
    ShellTimers::current().cancel(_timer);
    _timer = ShellTimers::current().start(showMs, this, [this] {
        _timer = 0;
        hide();
    });
}

QString SnackBar::text() const
{
    return isVisible() || !isHidden() ? _text->text() : QString();
}

QString SnackBar::actionLabel() const
{
    return _action ? _button->text() : QString();
}

void SnackBar::pressAction()
{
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
    const int width = qMin(host->width() - 16, 560);
    const int height = qMax(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int left = (host->width() - width) / 2;
    const int bottom = host->height() - height - 12;
    // A refusal is read with the hand on its way to the next button (Save after "Paid is less
    // than the net."): the bar stands at the bottom, else just above the buttons it would cover
    // there, else at the top, whichever first covers no button; at the bottom when all three do.
    QList<QRect> buttons;
    for (const QPushButton* button : host->findChildren<QPushButton*>()) {
        if (button->window() == host->window() && !isAncestorOf(button) && button->isVisibleTo(host))
            buttons.append(QRect(button->mapTo(host, QPoint(0, 0)), button->size()));
    }
    const auto covers = [&](int y) {
        const QRect bar(left, y, width, height);
        return std::any_of(
            buttons.cbegin(), buttons.cend(), [&](const QRect& b) { return bar.intersects(b); });
    };
    int above = bottom;
    for (const QRect& button : std::as_const(buttons)) {
        if (QRect(left, bottom, width, height).intersects(button))
            above = std::min(above, button.top() - height - 8);
    }
    int top = bottom;
    if (covers(bottom)) {
        if (above >= 8 && !covers(above))
            top = above;
        else if (!covers(8))
            top = 8;
    }
    setGeometry(left, top, width, height);
}

} // namespace tavlo
