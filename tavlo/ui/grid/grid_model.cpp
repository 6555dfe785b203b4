/*
 * Answers the views straight from the shared frame and stores only the lead tip. Rows and sections
 * index the frame's entries and slots, so a change in their number has to run inside reset for the
 * views to follow.
 */
#include "tavlo/ui/grid/grid_model.h"

#include "tavlo/ui/grid/grid_frame.h"

namespace tavlo {

GridModel::GridModel(const GridFrame* frame, QObject* parent)
    : QAbstractTableModel(parent)
    , _frame(frame)
{
}

void GridModel::tipsChanged(const QString& leadTip)
{
    _leadTip = leadTip;
    // Without columns there is no section 0 to announce.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_frame->entries.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_frame->layout.gridSlots.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridEntry* entry = _frame->entryAt(index.row());
    const GridSlot* slot = _frame->slotAt(index.column());
    if (!entry || !slot || role != Qt::DisplayRole || slot->column < 0)
        return {};
    if (entry->isGroup()) {
        const GridGroup& group = _frame->groups[size_t(entry->group)];
        // This is the source's column 0, section 1 beside a lead column. It shows the group's
        // label even when it is numeric; the other numeric columns show footers over the group's
        // rows.
        if (slot->column == 0)
            return gridGroupLabel(group);
        if (_frame->source->numeric(slot->column))
            return _frame->groupFooter(entry->group, slot->column);
        return {};
    }
    return _frame->source->text(entry->row, slot->column);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const GridSlot* slot = _frame->slotAt(section);
    if (orientation != Qt::Horizontal || !slot)
        return {};
    if (role == Qt::DisplayRole)
        return slot->column < 0 ? QString() : _frame->source->title(slot->column);
    if (role == Qt::ToolTipRole && slot->column < 0 && _frame->source->grouped())
        return _leadTip;
    return {};
}

} // namespace tavlo
