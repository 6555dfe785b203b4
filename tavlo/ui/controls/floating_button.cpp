#include "tavlo/ui/controls/floating_button.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tavlo {

namespace {

const char* const floatingKeeperName = "floatingKeeper";

// Watches the button's parent and its siblings; a child of the button, so it goes with it.
class FloatingKeeper : public QObject {
public:
    explicit FloatingKeeper(QWidget* button)
        : QObject(button)
        , _button(button)
        , _area(button->parentWidget())
    {
        setObjectName(QLatin1String(floatingKeeperName));
        if (!_area)
            return;
        _area->installEventFilter(this);
        for (QObject* child : _area->children())
            _watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _area) {
            if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
                _watch(static_cast<QChildEvent*>(event)->child());
                _raise();
            }
        } else if (watched->parent() == _area
            && (event->type() == QEvent::ZOrderChange || event->type() == QEvent::Show)) {
            // A child that moved elsewhere keeps the filter (the list holds it weakly); it is
            // no longer a sibling and no reason to raise.
            _raise();
        }
        return false;
    }

private:
    void _watch(QObject* child)
    {
        // Installing twice keeps one entry.
        if (child && child != _button && child->isWidgetType())
            child->installEventFilter(this);
    }

    void _raise()
    {
        if (_button && _area && _button->parentWidget() == _area)
            _button->raise();
    }

    QPointer<QWidget> _button;
    QPointer<QWidget> _area;
};

} // namespace

void keepFloatingOnTop(QWidget* button)
{
    if (!button || !button->parentWidget())
        return;
    if (button->findChild<QObject*>(QLatin1String(floatingKeeperName), Qt::FindDirectChildrenOnly))
        return;
    new FloatingKeeper(button);
}

void placeFloatingButton(QWidget* button, const QWidget* area, QSize size)
{
    if (!button || !area)
        return;
    keepFloatingOnTop(button);
    const int margin = 16;
    const int y = area->height() - size.height() - margin;
    const int x = area->layoutDirection() == Qt::RightToLeft ? margin : area->width() - size.width() - margin;
    button->setGeometry(QRect(QPoint(x, y), size));
    button->raise();
}

} // namespace tavlo
