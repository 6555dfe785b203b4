/*
 * Builds a tile afresh for each paint of a model row. The paint method finds the item behind the
 * index, tileFor asks the owner's callbacks for its numbers and the pictures for a thumbnail, and
 * the resulting ItemTile draws itself. No tile is kept between paints, so a changed quantity needs
 * only a repaint, not a model change.
 */
#include "tavlo/ui/tiles/item_tile_delegate.h"

#include "tavlo/ui/tiles/item_tile_model.h"
#include "tavlo/ui/tiles/item_tile_panel.h"
#include "tavlo/ui/tiles/thumb_pixels.h"

#include <QPainter>

namespace tavlo {

ItemTileDelegate::ItemTileDelegate(
    const TileInputs* inputs, TilePictures* pictures, std::function<const L*()> texts, QObject* parent)
    : QAbstractItemDelegate(parent)
    , _inputs(inputs)
    , _pictures(pictures)
    , _texts(std::move(texts))
{
}

ItemTile ItemTileDelegate::tileFor(const db::ItemView& item, const QRectF& rect, const QWidget* context) const
{
    ItemTile tile;
    // The tile borrows the item, so it must not outlive `item`; paint uses it up at once.
    tile.item = &item;
    tile.qty = _inputs->qtyOf ? _inputs->qtyOf(item) : 0.0;
    tile.price = _inputs->priceOf ? _inputs->priceOf(item) : 0.0;
    tile.stock = _inputs->stockOf ? _inputs->stockOf(item) : std::nullopt;
    tile.takesOut = _inputs->takesOut;
    tile.hasPicture = _pictures->hasPicture(item.mat.mid);
    if (tile.hasPicture) {
        // The stock must be set before this, because a stock line makes the footer taller and
        // leaves less height for the picture.
        const double area
            = std::max(0.0, rect.height() - ItemTile::footerHeight(true, tile.stock.has_value()));
        tile.picture = _pictures->thumb(item.mat.mid, thumbPixels(context, rect.width(), area));
    }
    return tile;
}

void ItemTileDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ItemTileModel*>(index.model());
    const db::ItemView* item = model ? model->itemAt(index.row()) : nullptr;
    if (!item)
        return;
    const QRectF rect(option.rect);
    tileFor(*item, rect, option.widget).paint(*painter, rect, option.widget, _texts ? _texts() : nullptr);
}

QSize ItemTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return { 130, int(130 / 0.8) };
}

} // namespace tavlo
