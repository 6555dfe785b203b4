/*
 * Serves search results row by row: setRows() takes a count and a function, and row() calls that
 * function when a position is asked for. data() reads through row(), so both share the one row
 * kept in _last.
 */
#include "tavlo/ui/controls/search_rows_model.h"

#include <memory>

namespace tavlo {

SearchRows SearchRows::of(QList<SearchRow> rows)
{
    auto held = std::make_shared<const QList<SearchRow>>(std::move(rows));
    return { int(held->size()), [held](int i) { return held->at(i); } };
}

void SearchRowsModel::setRows(SearchRows rows)
{
    beginResetModel();
    // Without a function the count drops to 0, so row() cannot reach the call.
    if (!rows.rowAt)
        rows.count = 0;
    _rows = std::move(rows);
    // A row kept from the old answer would otherwise still be served at its position.
    _last.reset();
    endResetModel();
}

SearchRow SearchRowsModel::row(int index) const
{
    if (index < 0 || index >= _rows.count)
        return {};
    if (!_last || _last->first != index) {
        _last.emplace(index, _rows.rowAt(index));
        ++_made;
    }
    return _last->second;
}

int SearchRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _rows.count;
}

QVariant SearchRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.count)
        return {};
    if (role == Qt::DisplayRole)
        return row(index.row()).title;
    if (role == subtitleRole)
        return row(index.row()).subtitle;
    return {};
}

} // namespace tavlo
