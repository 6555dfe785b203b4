#pragma once

#include "tavlo/db/item_view.h"

#include <QAbstractListModel>

namespace tavlo {

// The items of a tile grid: one shared, read-only list (the catalogue or a filtered copy of it),
// swapped in whole; nothing is copied per item. UI thread only.
class ItemTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the list (one model reset); null means no answer yet.
    void setList(db::ItemList list);
    const db::ItemList& list() const { return _list; }
    const db::ItemView* itemAt(int row) const;
    // Tells the views that every tile may look different (quantities, pictures).
    void touchAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    db::ItemList _list;
};

} // namespace tavlo
