#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/tiles/tile_filter.h"

#include <QAbstractListModel>

namespace tavlo {

// The items of a tile grid: positions into the shared, read-only catalogue, swapped in whole;
// nothing is copied per item. UI thread only.
class ItemTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the matches (one model reset); no catalogue means no answer yet.
    void setMatches(TileMatches matches);
    const TileMatches& matches() const { return _matches; }
    const db::ItemView* itemAt(int row) const;
    // Tells the views that every tile may look different (quantities, pictures).
    void touchAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TileMatches _matches;
};

} // namespace tavlo
