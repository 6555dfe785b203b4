/*
 * Places three widgets in a grid and rearranges them when a resize crosses the width limit.
 */
#include "tavlo/ui/items/unit_row.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace tavlo {

UnitRow::UnitRow(QWidget* dropdown, QWidget* factor, QWidget* price, QWidget* parent)
    : QWidget(parent)
    , _grid(new QGridLayout(this))
    , _dropdown(dropdown)
    , _factor(factor)
    , _price(price)
{
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(6);
    _arrange(true);
}

void UnitRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 480 is still one line; 479 is two. Only a change of mode touches the grid.
    const bool wide = event->size().width() >= oneLineWidth;
    if (wide != _oneLine)
        _arrange(wide);
}

void UnitRow::_arrange(bool oneLine)
{
    _oneLine = oneLine;
    _grid->removeWidget(_dropdown);
    _grid->removeWidget(_factor);
    _grid->removeWidget(_price);
    // Old stretches outlive the widgets: left at 2, the empty third column would keep taking width
    // in the two-line form. At 408 wide, less the gap of 8, the shares are 240 and 160.
    for (int c = 0; c < 3; ++c)
        _grid->setColumnStretch(c, 0);
    _grid->addWidget(_dropdown, 0, 0);
    _grid->addWidget(_factor, 0, 1);
    if (oneLine) {
        _grid->addWidget(_price, 0, 2);
        _grid->setColumnStretch(0, 3);
        _grid->setColumnStretch(1, 2);
        _grid->setColumnStretch(2, 2);
    } else {
        _grid->addWidget(_price, 1, 0, 1, 2);
        _grid->setColumnStretch(0, 3);
        _grid->setColumnStretch(1, 2);
    }
}

} // namespace tavlo
