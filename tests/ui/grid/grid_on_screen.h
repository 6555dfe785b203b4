#pragma once

#include "tavlo/ui/grid/data_grid_widget.h"

#include <QHeaderView>
#include <QRect>
#include <QScrollArea>
#include <QTableView>

namespace tavlo::test {

// Where column `column` of the grid shows on the screen (its header section), and the part of
// the screen its part of the grid shows: the column is wholly in view when the first holds the
// second. Empty rects when the column is not laid out.
struct GridColumnOnScreen {
    QRect column;
    QRect view;

    bool wholly() const { return !column.isEmpty() && view.contains(column); }
};

inline GridColumnOnScreen gridColumnOnScreen(const DataGridWidget& grid, int column)
{
    const std::vector<GridSlot>& laid = grid.frame().layout.gridSlots;
    for (size_t i = 0; i < laid.size(); ++i) {
        if (laid[i].column != column)
            continue;
        const bool pinned = int(i) < grid.frame().layout.pinned;
        QTableView* view = pinned ? grid.pinnedView() : grid.mainView();
        QHeaderView* header = view->horizontalHeader();
        const int section = int(i);
        const QRect local(header->sectionViewportPosition(section), 0, header->sectionSize(section), 1);
        const QRect onScreen(header->viewport()->mapToGlobal(local.topLeft()), local.size());
        // The scrolling part shows through the side area's viewport; both stay inside the window.
        const QWidget* clip
            = pinned ? static_cast<const QWidget*>(view->viewport()) : grid.sideArea()->viewport();
        QRect shown(clip->mapToGlobal(QPoint(0, 0)), clip->size());
        const QWidget* window = grid.window();
        shown &= QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        shown.setTop(onScreen.top());
        shown.setHeight(1);
        return { onScreen, shown };
    }
    return {};
}

} // namespace tavlo::test
