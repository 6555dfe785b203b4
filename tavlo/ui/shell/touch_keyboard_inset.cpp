/*
 * Keeps a window's content and its focused dialog clear of whatever covers the window's bottom.
 * Every change of the app's keyboard or the platform's input panel ends in apply(), which turns
 * the covered height into the layout's bottom margin and then calls _liftDialog(). A change of
 * focus goes straight to _liftDialog(), as it leaves the margin alone. `_lifted` and `_liftedFrom`
 * hold the one moved dialog and the place it came from, so that _lowerDialog() can put it back.
 * Scrolling the focused field into view is a separate step, which has to run after the new margin
 * has been laid out.
 */
#include "tavlo/ui/shell/touch_keyboard_inset.h"

#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/ui/controls/text_field_box.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QInputMethod>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

TouchKeyboardInset::TouchKeyboardInset(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _keyboard(&TouchKeyboard::instance())
{
    setObjectName(QStringLiteral("touchKeyboardInset"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(child);
    _keyboard->setScreens(this);
    connect(_keyboard, &TouchKeyboard::insetChanged, this, &TouchKeyboardInset::apply);
    QInputMethod* method = QGuiApplication::inputMethod();
    connect(method, &QInputMethod::keyboardRectangleChanged, this, &TouchKeyboardInset::apply);
    connect(method, &QInputMethod::visibleChanged, this, &TouchKeyboardInset::apply);
    connect(qApp, &QApplication::focusChanged, this, [this] { _liftDialog(); });
    apply();
}

TouchKeyboardInset::~TouchKeyboardInset()
{
    // The pages go after this part of the wrapper, and their focus moves on the way: nothing of
    // the wrapper may hear it.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::inputMethod(), nullptr, this, nullptr);
    // `_keyboard` is a QPointer, so it is null here when the keyboard object went first.
    if (_keyboard)
        disconnect(_keyboard, nullptr, this, nullptr);
    // Another wrapper may have registered itself since; its registration must not be cleared from
    // here.
    if (_keyboard && _keyboard->screens() == this)
        _keyboard->setScreens(nullptr);
}

qreal TouchKeyboardInset::windowInset() const
{
    // A value that was set wins even when it is 0; only nullopt goes back to asking the input
    // method.
    if (_windowInset)
        return *_windowInset;
    QInputMethod* method = QGuiApplication::inputMethod();
    if (!method->isVisible() || method->keyboardRectangle().isEmpty() || !window())
        return 0;
    // The panel's rectangle is in the focused item's coordinates.
    const QRectF panel = method->inputItemTransform().mapRect(method->keyboardRectangle());
    return std::max<qreal>(0, window()->height() - panel.top());
}

void TouchKeyboardInset::setWindowInset(std::optional<qreal> inset)
{
    _windowInset = inset;
    apply();
}

qreal TouchKeyboardInset::bottomInset() const
{
    const qreal keyboard = _keyboard ? _keyboard->inset() : 0;
    const qreal own = windowInset();
    // Both are measured from the same bottom edge, so they overlap and are not added: 300 and 120
    // give 300, not 420.
    return keyboard > 0 && keyboard > own ? keyboard : own;
}

void TouchKeyboardInset::apply()
{
    // The keyboard covers the window's bottom; whatever lies below this wrapper is covered first.
    const QWidget* top = window();
    // The strip of the window under this wrapper. With a window 800 high and the wrapper ending at
    // 760 it is 40, so a keyboard of 300 needs a margin of 260 only.
    const int below = top == this ? 0 : top->height() - mapTo(top, QPoint(0, height())).y();
    // Rounded up, so that a fractional inset leaves no part of a pixel row covered: 299.2 counts
    // as 300.
    const int margin = std::max(0, int(std::ceil(bottomInset())) - std::max(0, below));
    if (layout()->contentsMargins().bottom() != margin)
        layout()->setContentsMargins(0, 0, 0, margin);
    _liftDialog();
}

void TouchKeyboardInset::_liftDialog()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* dialog = focus ? focus->window() : nullptr;
    const QWidget* own = window();
    const int covered = int(std::ceil(bottomInset()));
    // Without a dialog to lift, or a keyboard to lift it for, a dialog lifted earlier goes back to
    // its place.
    if (!dialog || dialog == own || !qobject_cast<QDialog*>(dialog) || covered <= 0 || !own->isVisible()) {
        _lowerDialog();
        return;
    }
    // There is room to remember one place, so the former dialog goes back before `_liftedFrom` is
    // overwritten.
    if (_lifted && _lifted != dialog)
        _lowerDialog();
    // The keyboard covers the bottom of the main window's screen by `covered`; the dialog keeps a
    // small gap above it.
    const int gap = 8;
    const int keyboardTop = own->mapToGlobal(QPoint(0, own->height())).y() - covered - gap;
    // Everything below is reckoned from the place before the lift. Otherwise a second call would
    // measure the dialog already moved, find it clear of the keyboard and drop it again.
    const QPoint from = _lifted == dialog ? _liftedFrom : dialog->pos();
    const QRect frame = dialog->frameGeometry().translated(from - dialog->pos());
    // QRect::bottom() is the last row inside, hence the + 1. With the window ending at 800 and 300
    // covered, the limit is 800 - 300 - 8 = 492; a frame from 200 to 700 needs a lift of 208.
    int lift = std::max(0, frame.bottom() + 1 - keyboardTop);
    const QScreen* screen = dialog->screen();
    // The lift may not push the frame's top out of the screen's usable area: with that area
    // starting at 0, the 208 above is cut to 200. Without a screen, roomTop is chosen so that the
    // cut changes nothing.
    const int roomTop = screen ? screen->availableGeometry().top() : frame.top() - lift;
    lift = std::min(lift, std::max(0, frame.top() - roomTop));
    // Taller than the room left: the focused field at least comes above the keyboard.
    const int fieldBottom = focus->mapToGlobal(QPoint(0, focus->height())).y() + (from - dialog->pos()).y();
    // This may exceed the cut made above, so the dialog's top can leave the screen for the sake of
    // the field. A field ending at 695 asks for 203 instead of 200.
    lift = std::max(lift, fieldBottom - keyboardTop);
    if (lift <= 0) {
        _lowerDialog();
        return;
    }
    if (_lifted != dialog) {
        _lifted = dialog;
        _liftedFrom = dialog->pos();
    }
    const QPoint to(from.x(), from.y() - lift);
    if (dialog->pos() != to)
        dialog->move(to);
}

void TouchKeyboardInset::_lowerDialog()
{
    // The QPointer is also null once the lifted dialog has been destroyed, and then there is
    // nothing to move back.
    if (!_lifted)
        return;
    QWidget* dialog = _lifted;
    _lifted = nullptr;
    dialog->move(_liftedFrom);
}

std::optional<KeyboardField> TouchKeyboardInset::fieldOf(QObject* focus) const
{
    return TextFieldBox::of(focus);
}

qreal TouchKeyboardInset::pixelRatio() const
{
    const QWidget* top = window();
    // A window has no handle until its native window exists; until then the ratio is 1.
    return top && top->windowHandle() ? top->windowHandle()->devicePixelRatio() : 1.0;
}

void TouchKeyboardInset::revealFocus()
{
    // After the next frame: the pages have taken their new height first.
    QTimer::singleShot(0, this, [] {
        // A changed margin only posts layout requests. Delivering them now gives the scroll areas
        // their final heights before reveal() measures them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->isVisible())
            reveal(focus);
    });
}

void TouchKeyboardInset::reveal(QWidget* target)
{
    // How far the inner areas will have moved the target up within the outer ones.
    int moved = 0;
    for (QWidget* p = target->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        // An area counts only when the target is inside its viewport, since nothing else moves
        // with its scroll bar.
        if (!area || !area->viewport()->isAncestorOf(target))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        // The inner areas have only started their animations, so the target's measured place is
        // still the old one and their coming movement is taken off by hand.
        const int top = target->mapTo(area->viewport(), QPoint(0, 0)).y() - moved;
        const int bottom = top + target->height();
        const int height = area->viewport()->height();
        int delta = 0;
        // In a viewport 300 high, a field from 280 to 330 scrolls by 30. A target from 50 to 450
        // does not fit and scrolls by min(150, 50) = 50, which puts its top at the edge instead of
        // pushing it out.
        if (top < 0)
            delta = top;
        else if (bottom > height)
            delta = std::min(bottom - height, top);
        const int goal = std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
        // Counts the distance after clamping, as a bar at its end moves less than was asked and
        // the outer areas must make up the rest.
        moved += goal - bar->value();
        if (goal == bar->value())
            continue;
        // Two animations on one bar would both write its value. The new one starts from wherever
        // the stopped one had got to.
        for (auto* running : bar->findChildren<QPropertyAnimation*>(QStringLiteral("revealScroll")))
            running->stop();
        auto* scroll = new QPropertyAnimation(bar, "value", bar);
        scroll->setObjectName(QStringLiteral("revealScroll"));
        scroll->setDuration(revealMs);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setStartValue(bar->value());
        scroll->setEndValue(goal);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace tavlo
