#include "tavlo/ui/shell/navigator.h"

#include "quv_ui/src/look.h"

#include <QKeyEvent>
#include <QToolButton>

namespace tavlo {

Navigator::Navigator(QWidget* home, QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("rootNavigator"));
    addWidget(home);
}

bool Navigator::back()
{
    QWidget* page = top();
    if (!page)
        return false;
    // The page's own bar comes first; a bar hidden with its part of the page has no say.
    for (quv::QuvAppBar* bar : page->findChildren<quv::QuvAppBar*>()) {
        QToolButton* button = bar->backButton();
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

bool Navigator::_takeEscape(QKeyEvent* event)
{
    // Held down, it would run through every page to home.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || event->isAutoRepeat())
        return false;
    if (!isVisible())
        return false;
    return back();
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::KeyPress
        && _takeEscape(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QStackedWidget::eventFilter(watched, event);
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    // Only the navigator that is its own window takes it here; inside a window, an Esc that no
    // one took goes on to the window, whose filter decides.
    if (window() == this && _takeEscape(event)) {
        event->accept();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

void Navigator::showEvent(QShowEvent* event)
{
    QStackedWidget::showEvent(event);
    _watchWindow();
}

void Navigator::_watchWindow()
{
    QWidget* now = window();
    if (now == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = now != this ? now : nullptr;
    if (_window)
        _window->installEventFilter(this);
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return nav;
    }
    return nullptr;
}

void Navigator::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void Navigator::pop()
{
    if (count() <= 1)
        return;
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
    emit popped(page);
}

} // namespace tavlo
