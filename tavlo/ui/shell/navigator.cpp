#include "tavlo/ui/shell/navigator.h"

namespace tavlo {

Navigator::Navigator(QWidget* home, QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("rootNavigator"));
    addWidget(home);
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
