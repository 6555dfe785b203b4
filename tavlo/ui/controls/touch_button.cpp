/*
 * Raises a button's size hint to its layout's size and a least height, and gives the same size as
 * its minimum, so that a layout around it does not squeeze it.
 */
#include "tavlo/ui/controls/touch_button.h"

#include <QLayout>

#include <algorithm>

namespace tavlo {

TouchButton::TouchButton(int height, QWidget* parent)
    : QPushButton(parent)
    , _height(height)
{
}

TouchButton::TouchButton(const QString& text, int height, QWidget* parent)
    : QPushButton(text, parent)
    , _height(height)
{
}

QSize TouchButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (layout())
        size = size.expandedTo(layout()->sizeHint());
    // With a height of 40, a hint of 90 by 28 becomes 90 by 40, while one 52 high stays as it is.
    return { size.width(), std::max(size.height(), _height) };
}

QSize TouchButton::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace tavlo
