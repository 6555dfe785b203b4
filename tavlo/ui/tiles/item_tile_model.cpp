#include "tavlo/ui/tiles/item_tile_model.h"

namespace tavlo {

void ItemTileModel::setList(db::ItemList list)
{
    beginResetModel();
    _list = std::move(list);
    endResetModel();
}

const db::ItemView* ItemTileModel::itemAt(int row) const
{
    if (!_list || row < 0 || row >= int(_list->size()))
        return nullptr;
    return &(*_list)[size_t(row)];
}

void ItemTileModel::touchAll()
{
    const int n = rowCount();
    if (n > 0)
        emit dataChanged(index(0), index(n - 1));
}

int ItemTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !_list ? 0 : int(_list->size());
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
