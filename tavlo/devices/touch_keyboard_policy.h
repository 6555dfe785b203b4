#pragma once

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPointingDevice;

namespace tavlo {

// What a pointer went down with.
enum class PointerKind { Touch, Mouse, Stylus, InvertedStylus, Trackpad, Unknown };

// "touch", "mouse", "stylus", "invertedStylus", "trackpad" or "unknown", as the log lines name them.
QString pointerKindName(PointerKind kind);

// The kind of a pointing device: touch screens, pens and erasers, mice, touch pads.
PointerKind pointerKindOf(const QPointingDevice* device);

// Whether a pointer-down may open the touch keyboard for a field. Pure: no state, no clock.
struct TouchKeyboardPolicy {
    // A down older than this no longer opens anything.
    static constexpr qint64 downLifeMs = 1500;
    // A down this far before the down time (a clock that went back) opens nothing either.
    static constexpr qint64 clockSlackMs = 1000;
    // A finger that lands this close outside a field still counts as on it.
    static constexpr qreal margin = 8;
    // A pointer that moved this far between down and up dragged rather than tapped.
    static constexpr qreal dragDistance = 18;

    // `mode` is "touch", "always" or "off"; `down` and `field` in the same logical coordinates.
    static bool opens(QPointF down, const QRectF& field, PointerKind kind, const QString& mode,
        const QDateTime& now, const QDateTime& downTime);

    // `field` grown by `margin` on each side holds `point` (left and top inclusive).
    static bool nearField(QPointF point, const QRectF& field);
};

} // namespace tavlo
