#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>

#include <functional>
#include <optional>

class QLabel;

namespace tavlo {

class ItemTilePanel;

// What the tile sheet is built from: the owner's quantity, price and stock of each item, what
// adding an item does, and the header text, asked again after each addition.
struct TileSheetInputs {
    std::function<double(const db::ItemView&)> qtyOf;
    std::function<QFuture<void>(const db::ItemView&)> onAdd;
    std::function<double(const db::ItemView&)> priceOf;
    std::function<std::optional<double>(const db::ItemView&)> stockOf;
    std::function<QString()> title;
    bool takesOut = false;
};

// A bottom sheet 0.9 of the screen high holding a tile panel with its own search field, under a
// header with the title and a "Done" button that closes it.
class TileSheet : public QDialog {
    Q_OBJECT
public:
    TileSheet(const L* l, TileSheetInputs inputs, QWidget* parent = nullptr);

    ItemTilePanel* panel() const { return _panel; }
    QString title() const;
    // Asks the title again and repaints the badges.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeAtBottom();

    TileSheetInputs _inputs;
    QLabel* _title;
    ItemTilePanel* _panel;
};

// Opens the tile sheet over the screen; completes when it closes, with no result. `onAdd` adds the
// tapped item to the owner's document.
QFuture<void> pickItemsByTiles(const ControlContext& ctx, std::function<double(const db::ItemView&)> qtyOf,
    std::function<QFuture<void>(const db::ItemView&)> onAdd,
    std::function<double(const db::ItemView&)> priceOf,
    std::function<std::optional<double>(const db::ItemView&)> stockOf, std::function<QString()> title,
    bool takesOut);

} // namespace tavlo
