/*
 * Decides whether a pointer-down may bring up the touch keyboard, from the passed values alone. A
 * device is reduced to a pointer kind; kind, mode and age then go through a row of refusals, and
 * the distance to the field is tested last. No state is kept between calls.
 */
#include "tavlo/devices/touch_keyboard_policy.h"

#include <QPointingDevice>

namespace tavlo {

QString pointerKindName(PointerKind kind)
{
    switch (kind) {
    case PointerKind::Touch:
        return QStringLiteral("touch");
    case PointerKind::Mouse:
        return QStringLiteral("mouse");
    case PointerKind::Stylus:
        return QStringLiteral("stylus");
    case PointerKind::InvertedStylus:
        return QStringLiteral("invertedStylus");
    case PointerKind::Trackpad:
        return QStringLiteral("trackpad");
    case PointerKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

PointerKind pointerKindOf(const QPointingDevice* device)
{
    if (!device)
        return PointerKind::Unknown;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen:
        return PointerKind::Touch;
    case QInputDevice::DeviceType::TouchPad:
        return PointerKind::Trackpad;
    case QInputDevice::DeviceType::Mouse:
        return PointerKind::Mouse;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck:
        // The device type names the tool, the pointer type which end of it is in use.
        return device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerKind::InvertedStylus
                                                                             : PointerKind::Stylus;
    default:
        return PointerKind::Unknown;
    }
}

bool TouchKeyboardPolicy::nearField(QPointF point, const QRectF& field)
{
    // A field from x 100 to 200 takes points from 92 up to, but not including, 208.
    const QRectF grown = field.adjusted(-margin, -margin, margin, margin);
    return point.x() >= grown.left() && point.x() < grown.right() && point.y() >= grown.top()
        && point.y() < grown.bottom();
}

bool TouchKeyboardPolicy::opens(QPointF down, const QRectF& field, PointerKind kind, const QString& mode,
    const QDateTime& now, const QDateTime& downTime)
{
    if (mode == QLatin1String("off"))
        return false;
    // Positive when the down came before `now`: 1500 ms still passes, 1501 does not. A down
    // stamped up to 1000 ms after `now` passes too.
    const qint64 age = downTime.msecsTo(now);
    if (age > downLifeMs || age < -clockSlackMs)
        return false;
    const bool pen
        = kind == PointerKind::Touch || kind == PointerKind::Stylus || kind == PointerKind::InvertedStylus;
    // Any mode text other than "off" and "always" acts as "touch" here, so mouse and unknown
    // pointers are refused.
    if (mode != QLatin1String("always") && !pen)
        return false;
    // Matters in the mode "always", which lets a mouse through but not a trackpad.
    if (kind == PointerKind::Trackpad)
        return false;
    return nearField(down, field);
}

} // namespace tavlo
