#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace tavlo::test {

// Input the way a person gives it: at a place on the screen, so that whatever covers the target
// there takes the click instead. The window must be shown.

// The widget the window system finds at the middle of `target` (or at `local` in it), or null.
QWidget* widgetAtCentre(const QWidget* target);
QWidget* widgetAtPoint(const QWidget* target, QPoint local);

// Whether a click at the middle of `target` reaches `target` itself or one of its children.
bool reachable(const QWidget* target);

// Presses and releases the left button at the middle of `target` (or at `local` in it), sending
// the events to whatever widget is on top there. Returns whether that widget is `target` or one of
// its children; a covered target gets nothing.
bool clickAt(QWidget* target);
bool clickAt(QWidget* target, QPoint local);

// A one-finger tap at the middle of `target` (or at `local` in it) through a touch screen device, delivered
// to the window on top there. Returns whether `target` (or a child) was on top.
bool tapAt(QWidget* target);
bool tapAt(QWidget* target, QPoint local);

// Turns the mouse wheel by `notches` (positive: away from the user, up the page) with the pointer
// at the middle of `target` (or at `local` in it), as the window system delivers it: to whatever
// widget is on top there, which may pass it on to its parents. Returns whether that widget is
// `target` or one of its children.
bool wheelAt(QWidget* target, int notches);
bool wheelAt(QWidget* target, QPoint local, int notches);

// Why `target` is not reachable, for failure messages: the name and class of what is on top.
QString coveredBy(const QWidget* target);

} // namespace tavlo::test
