#pragma once

#include <QStyledItemDelegate>

namespace tavlo {

struct GridFrame;

// Paints one cell of a grid line: the zebra, hover and group fills, the divider below, the
// lead column's chevron or menu glyph, and the cell text in the row's style.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(const GridFrame* frame, QObject* parent = nullptr);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The width the cell's text needs to show whole, in the font it is painted in, with its padding
    // and, in the last column, the scrollbar's clearance; the line's height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const GridFrame* _frame;
};

} // namespace tavlo
