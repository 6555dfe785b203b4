#pragma once

#include "tavlo/ui/controls/two_line_delegate.h"

namespace tavlo {

// Paints one row of the items list from the roles of ItemRowsModel: a scale for a weighed item,
// the Arabic name over the code and prices, the stock (or "Service") at the end in bold, and a thin
// divider under every row but the last.
class ItemRowDelegate : public TwoLineDelegate {
public:
    static constexpr int rowHeight = 64;

    explicit ItemRowDelegate(QObject* parent = nullptr);

protected:
    void paintUnder(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintIcon(QPainter* painter, const QRect& icon, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    int trailingRoom(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tavlo
