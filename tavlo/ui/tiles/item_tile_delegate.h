#pragma once

#include "tavlo/ui/tiles/item_tile.h"

#include <QAbstractItemDelegate>

#include <functional>

namespace tavlo {

class ItemTileModel;
class TilePictures;
struct TileInputs;

// Paints the tiles of a tile grid: each tile's quantity, price and stock are asked of the owner's
// inputs when the tile is painted, and its thumbnail of the pictures at the tile's pixel size.
class ItemTileDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    ItemTileDelegate(const TileInputs* inputs, TilePictures* pictures, std::function<const L*()> texts,
        QObject* parent = nullptr);

    // The tile of `item` drawn `rect` large on `context`; starts the decoding of its thumbnail.
    ItemTile tileFor(const db::ItemView& item, const QRectF& rect, const QWidget* context) const;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TileInputs* _inputs;
    TilePictures* _pictures;
    std::function<const L*()> _texts;
};

} // namespace tavlo
