#pragma once

#include "tavlo/db/item_view.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tavlo {

class L;

// The rows of an items list over a shared item list: all of its items, or the given positions into
// it. Nothing is copied; a row's texts are made when a view asks for them. UI thread only.
class ItemRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        subtitleRole = Qt::UserRole + 1,
        trailingRole, // "Service", or the stock on hand
        negativeRole, // the stock is below 0
        weighedRole, // sold by weight
    };

    ItemRowsModel(std::shared_ptr<const L> texts, QObject* parent = nullptr);

    // Every item of `items` (no positions), or those at `rows`, in that order (one model reset).
    void setRows(db::ItemList items, std::optional<std::vector<int>> rows = std::nullopt);

    const db::ItemList& items() const { return _items; }
    // The item of row `row`, or null outside the list.
    const db::ItemView* itemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The parts of a row, as its tile shows them.
    static QString subtitle(const L& l, const db::ItemView& item);
    static QString trailing(const L& l, const db::ItemView& item);

private:
    std::shared_ptr<const L> _texts;
    db::ItemList _items;
    std::optional<std::vector<int>> _rows;
};

} // namespace tavlo
