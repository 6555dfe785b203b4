#pragma once

#include "tavlo/db/item_view.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/row_model.h"

#include <QString>

#include <memory>
#include <vector>

namespace tavlo {

class L;

// What the rows of the delete-items list read: the loaded items, their uses and the ticks, by
// position in the item list. Owned by the page; the model only reads it.
struct DeleteItemSource {
    db::ItemList items;
    const db::ItemUses* uses = nullptr;
    const std::vector<char>* ticks = nullptr;
    std::shared_ptr<const L> texts;
    // The texts of the two rows that are no item.
    QString emptyText;
    QString keptHeading;
};

// One row of the list: a free item (with its tick), the line saying no free item is shown, the
// heading of the items that stay, or an item that stays.
struct DeleteItemRow {
    enum class Kind { free, noFree, keptHeading, kept };
    Kind kind = Kind::free;
    int index = -1; // position in the item list; -1 for the other rows
};

// The list of the delete-items page over its rows: the title is the item's Arabic name (or the
// row's text), the second line its code or, for an item that stays, the reasons it stays.
class DeleteItemRowsModel : public RowModel<DeleteItemRow> {
public:
    static constexpr int kindRole = Qt::UserRole + 10;
    static constexpr int secondRole = Qt::UserRole + 11;
    static constexpr int midRole = Qt::UserRole + 12;
    // Qt::Checked or Qt::Unchecked for a free item; not the check state role, whose box the style
    // would draw beside the row's own.
    static constexpr int tickRole = Qt::UserRole + 13;

    DeleteItemRowsModel(const DeleteItemSource* source, QObject* parent = nullptr);

    // Tells the views that the ticks of every row may have changed.
    void ticksChanged();
};

// Paints a row of that list: a check box or a lock before the texts, or a heading line.
class DeleteItemRowDelegate : public TwoLineDelegate {
public:
    static constexpr int rowHeight = 64;

    explicit DeleteItemRowDelegate(QObject* parent);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
};

} // namespace tavlo
