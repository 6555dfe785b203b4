/*
 * Sizes a scroll area from its content and, when shown, makes the window around it taller.
 * sizeHint picks a width and asks the content for its height there; showEvent then reads the
 * window's own hint, which the layouts build from such hints.
 */
#include "tavlo/ui/controls/fitting_scroll.h"

#include <QScreen>

#include <algorithm>

namespace tavlo {

QSize FittingScroll::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int line = fontMetrics().height();
    // With a line of 16 px the width stays between 320 and 512 px.
    const int width = std::clamp(content->sizeHint().width(), 20 * line, 32 * line);
    const int height
        = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int frame = 2 * frameWidth();
    return QSize(width + frame, height + frame);
}

QSize FittingScroll::minimumSizeHint() const
{
    const QSize wanted = sizeHint();
    return QSize(wanted.width(), std::min(wanted.height(), 4 * fontMetrics().height()));
}

void FittingScroll::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    QWidget* top = window();
    const QScreen* on = top->screen();
    if (top == this || !on || top->isMaximized() || top->isFullScreen())
        return;
    // Room for the window manager's frame and title bar.
    const QRect room = on->availableGeometry().adjusted(0, 48, 0, -16);
    const int wanted = std::min({ top->sizeHint().height(), top->maximumHeight(), room.height() });
    if (wanted <= top->height())
        return;
    const QRect before = top->geometry();
    // Half the growth goes above: from 400 to 600 high at y 300, the top moves to 200, then is
    // held within the room.
    const int y = std::clamp(before.y() - (wanted - before.height()) / 2, room.top(),
        std::max(room.top(), room.bottom() + 1 - wanted));
    top->setGeometry(before.x(), y, before.width(), wanted);
}

} // namespace tavlo
