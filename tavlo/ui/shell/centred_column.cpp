/*
 * Builds the nested scroll area, canvas and width-limited box in which a full-page form lays out
 * its column.
 */
#include "tavlo/ui/shell/centred_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>

namespace tavlo {

QVBoxLayout* centredColumn(QWidget* page, int maxWidth, int margin)
{
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* canvas = new QWidget;
    auto* centre = new QHBoxLayout(canvas);
    auto* box = new QWidget;
    box->setMaximumWidth(maxWidth);
    // Added without an alignment, a box at its maximum width is centred by the layout in the room
    // left over.
    centre->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    scroll->setWidget(canvas);
    return column;
}

} // namespace tavlo
