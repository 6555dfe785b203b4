/*
 * Sends clicks, taps and wheel turns to whichever widget lies at a screen point, so that an
 * overlay gets them as it would from a person. A point in the target is mapped to the screen for
 * the lookup, then into the receiver's coordinates. The event goes out even when the receiver is
 * not the target; the result tells the two cases apart.
 */
#include "screen_input.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace tavlo::test {

namespace {

bool isSelfOrChild(const QWidget* hit, const QWidget* target)
{
    // isAncestorOf stops at window borders, so a child that is a window of its own, such as a
    // popup, does not count.
    return hit != nullptr && (hit == target || target->isAncestorOf(hit));
}

QPointingDevice* touchScreen()
{
    // Made on the first tap and shared by later ones.
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

} // namespace

QWidget* widgetAtPoint(const QWidget* target, QPoint local)
{
    if (target == nullptr || !target->isVisible())
        return nullptr;
    return QApplication::widgetAt(target->mapToGlobal(local));
}

QWidget* widgetAtCentre(const QWidget* target)
{
    return target == nullptr ? nullptr : widgetAtPoint(target, target->rect().center());
}

bool reachable(const QWidget* target)
{
    return isSelfOrChild(widgetAtCentre(target), target);
}

bool clickAt(QWidget* target, QPoint local)
{
    // Also handles a null target: the lookup gives null, and the return comes before `target` is
    // used.
    QWidget* hit = widgetAtPoint(target, local);
    if (hit == nullptr)
        return false;
    // Decided before the click, whose handlers may delete either widget.
    const bool ok = isSelfOrChild(hit, target);
    // With the target at screen (100, 50) and a cover at (90, 40), local (5, 5) is (105, 55) on
    // screen and (15, 15) in the cover.
    const QPoint at = hit->mapFromGlobal(target->mapToGlobal(local));
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, at);
    return ok;
}

bool clickAt(QWidget* target)
{
    return target != nullptr && clickAt(target, target->rect().center());
}

bool tapAt(QWidget* target, QPoint local)
{
    QWidget* hit = widgetAtPoint(target, local);
    if (hit == nullptr)
        return false;
    QWidget* top = hit->window();
    const QPoint at = top->mapFromGlobal(target->mapToGlobal(local));
    // Each temporary sends its event when its statement ends, so the press arrives before the
    // release; the shared id 0 makes them one finger.
    QTest::touchEvent(top, touchScreen()).press(0, at, top);
    QTest::touchEvent(top, touchScreen()).release(0, at, top);
    return isSelfOrChild(hit, target);
}

bool tapAt(QWidget* target)
{
    return target != nullptr && tapAt(target, target->rect().center());
}

bool wheelAt(QWidget* target, QPoint local, int notches)
{
    QWidget* hit = widgetAtPoint(target, local);
    if (hit == nullptr)
        return false;
    const QPoint global = target->mapToGlobal(local);
    // Qt counts 120 units of angle to a usual wheel notch, so 2 notches give 240 and -1 gives
    // -120.
    QWheelEvent wheel(QPointF(hit->mapFromGlobal(global)), QPointF(global), QPoint(),
        QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Spontaneous, as from the window system: the application gives wheel focus and passes the
    // event on to the parents while none takes it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Calls notify directly because sendEvent would clear the spontaneous flag just set.
    QApplication::instance()->notify(hit, &wheel);
    return isSelfOrChild(hit, target);
}

bool wheelAt(QWidget* target, int notches)
{
    return target != nullptr && wheelAt(target, target->rect().center(), notches);
}

QString coveredBy(const QWidget* target)
{
    // A null or hidden target gives null here as well, hence the wording below.
    const QWidget* hit = widgetAtCentre(target);
    if (hit == nullptr)
        return QStringLiteral("nothing (not shown or off screen)");
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(hit->metaObject()->className()), hit->objectName());
}

} // namespace tavlo::test
