/*
 * Presents the current matches as a flat list, giving views the display text and `mid` through
 * roles, while callers that need the whole item use itemAt.
 */
#include "tavlo/ui/tiles/item_tile_model.h"

namespace tavlo {

void ItemTileModel::setMatches(TileMatches matches)
{
    beginResetModel();
    _matches = std::move(matches);
    endResetModel();
}

const db::ItemView* ItemTileModel::itemAt(int row) const
{
    return _matches.at(row);
}

void ItemTileModel::touchAll()
{
    // An empty list has no first or last index to name in the signal.
    const int n = rowCount();
    if (n > 0)
        emit dataChanged(index(0), index(n - 1));
}

int ItemTileModel::rowCount(const QModelIndex& parent) const
{
    // List rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : _matches.count();
}

QVariant ItemTileModel::data(const QModelIndex& index, int role) const
{
    const db::ItemView* item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->mat.aNa;
    case Qt::UserRole:
        return item->mat.mid;
    default:
        return {};
    }
}

} // namespace tavlo
