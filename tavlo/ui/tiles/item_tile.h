#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/tiles/tile_pictures.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace tavlo {

class L;

// One item tile: the picture (or the name on the surface colour), the weighed-item and quantity
// badges, and under it the name, the price and the stock line. Tiles are painted, not built as
// widgets: the grid draws each visible one from this description, so a catalogue of 100,000 items
// costs only the tiles on screen.
struct ItemTile {
    struct Badge {
        QString text;
        int pixelSize = 12;
    };

    const db::ItemView* item = nullptr;
    // Whether the item has picture bytes, and how its thumbnail stands.
    TilePictures::Thumb picture;
    bool hasPicture = false;
    double qty = 0.0;
    double price = 0.0;
    std::optional<double> stock;
    bool takesOut = false;

    bool weighed() const { return item && item->mat.scaleItem == 1; }
    int digits() const { return item ? item->digits() : 0; }
    // The name shown in place of a picture: "?" for an empty name.
    QString placeholderName() const;
    // The quantity badge, only when qty > 0.
    std::optional<Badge> qtyBadge() const;
    // The stock line, only when a stock is given.
    std::optional<QString> stockLine(const L* l) const;
    // The document already takes all the stock there is.
    bool stockWarns() const;

    // The height under the picture area for a tile of this kind.
    static double footerHeight(bool withPicture, bool withStock);
    // Paints the tile into `rect`; `context` gives the direction and the screen.
    void paint(QPainter& painter, const QRectF& rect, const QWidget* context, const L* l) const;
};

} // namespace tavlo
