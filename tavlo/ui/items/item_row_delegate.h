#pragma once

#include <QStyledItemDelegate>

namespace tavlo {

// Paints one row of the items list from the roles of ItemRowsModel: a scale for a weighed item,
// the Arabic name over the code and prices, the stock (or "Service") at the end in bold, and a thin
// divider under every row but the last.
class ItemRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tavlo
