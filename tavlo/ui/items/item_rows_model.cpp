/*
 * Serves a shared item list to a view as flat rows, optionally through a vector of positions that
 * filters or reorders it. setRows swaps both together, itemAt turns a row into an item, and data
 * builds the answer for each role from that item on request.
 */
#include "tavlo/ui/items/item_rows_model.h"

#include "tavlo/core/format.h"
#include "tavlo/l10n/item_card_texts.h"
#include "tavlo/l10n/items_texts.h"

namespace tavlo {

ItemRowsModel::ItemRowsModel(std::shared_ptr<const L> texts, QObject* parent)
    : QAbstractListModel(parent)
    , _texts(std::move(texts))
{
}

void ItemRowsModel::setRows(db::ItemList items, std::optional<std::vector<int>> rows)
{
    // Positions index into the items, so both change inside one reset and no view reads a mixed
    // pair.
    beginResetModel();
    _items = std::move(items);
    _rows = std::move(rows);
    endResetModel();
}

const db::ItemView* ItemRowsModel::itemAt(int row) const
{
    if (!_items || row < 0)
        return nullptr;
    // An empty vector means no rows, while an absent one means all items.
    if (_rows) {
        if (size_t(row) >= _rows->size())
            return nullptr;
        // With positions {4, 0}, row 0 shows item 4. A position outside the list gives null, yet
        // rowCount still counts its row, which then has no data.
        const int at = (*_rows)[size_t(row)];
        return at >= 0 && size_t(at) < _items->size() ? &(*_items)[size_t(at)] : nullptr;
    }
    return size_t(row) < _items->size() ? &(*_items)[size_t(row)] : nullptr;
}

int ItemRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !_items)
        return 0;
    return int(_rows ? _rows->size() : _items->size());
}

QVariant ItemRowsModel::data(const QModelIndex& index, int role) const
{
    const db::ItemView* item = itemAt(index.row());
    if (!item || !_texts)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->mat.aNa;
    case subtitleRole:
        return subtitle(*_texts, *item);
    case trailingRole:
        return trailing(*_texts, *item);
    case negativeRole:
        // Rows with isMat 11 show a label instead of stock, so they are never flagged negative.
        return item->mat.isMat != 11 && item->stock < 0;
    case weighedRole:
        return item->mat.scaleItem == 1;
    default:
        return {};
    }
}

QString ItemRowsModel::subtitle(const L& l, const db::ItemView& item)
{
    const QString dot = QStringLiteral("  ·  ");
    QString out;
    if (!item.mat.code.isEmpty())
        out = item.mat.code + dot;
    out += ItemsTexts::salePrice.of(l) + QStringLiteral(": ") + Fmt::money(item.price.price4);
    out += dot + ItemsTexts::purchasePrice.of(l) + QStringLiteral(": ") + Fmt::money(item.price.price3);
    return out;
}

QString ItemRowsModel::trailing(const L& l, const db::ItemView& item)
{
    if (item.mat.isMat == 11) {
        // The first word of the service label.
        const QString label = ItemCardTexts::service.of(l);
        // A label without a space comes back whole.
        return label.section(QLatin1Char(' '), 0, 0);
    }
    return Fmt::qtyOf(item.stock, item.mat.scaleItem == 1, item.digits());
}

} // namespace tavlo
