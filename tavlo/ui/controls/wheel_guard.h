#pragma once

#include <QObject>
#include <QPoint>

class QWheelEvent;
class QWidget;

namespace tavlo {

// The mouse wheel scrolls the page; it changes a combo box, spin box or slider only while that
// control has the keyboard. Installed once on the application, it takes such controls out of wheel
// focus (Qt::StrongFocus, so the wheel no longer hands them the keyboard) and passes a wheel over
// one without the keyboard on to the widgets around it, up to the scroll area that moves.
class WheelGuard : public QObject {
public:
    // Installs the guard on the running application, once however often it is called.
    static void install();

    // Hands `event` to the widget of `root` at `local` and on up through its parents until one
    // takes it (a scroll area that can move), as the window system does with a wheel under the
    // pointer. Returns whether one took it.
    static bool pass(QWidget* root, QPoint local, const QWheelEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QObject* parent)
        : QObject(parent)
    {
    }
};

} // namespace tavlo
