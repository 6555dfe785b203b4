#include "tavlo/ui/controls/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace tavlo {

namespace {

// The controls whose value a wheel changes. A scroll bar is there to be scrolled.
bool takesValueFromWheel(const QObject* object)
{
    if (qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

bool hasKeyboard(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

void WheelGuard::install()
{
    // Owned by the application, so a later application gets a guard of its own.
    static QPointer<WheelGuard> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new WheelGuard(app);
    app->installEventFilter(installed);
}

bool WheelGuard::pass(QWidget* root, QPoint local, const QWheelEvent& event)
{
    QWidget* under = root->childAt(local);
    for (QWidget* w = under ? under : root; w; w = w->parentWidget()) {
        QWheelEvent copy(QPointF(w->mapFrom(root, local)), event.globalPosition(), event.pixelDelta(),
            event.angleDelta(), event.buttons(), event.modifiers(), event.phase(), event.inverted(),
            event.source(), event.pointingDevice());
        copy.ignore();
        QCoreApplication::sendEvent(w, &copy);
        if (copy.isAccepted())
            return true;
        if (w == root)
            break;
    }
    return false;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (takesValueFromWheel(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (takesValueFromWheel(watched) && !hasKeyboard(static_cast<QWidget*>(watched))) {
            // Left unanswered, the wheel goes on to the parents, as over any plain widget.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace tavlo
