#pragma once

#include <QStyledItemDelegate>

// A list row of one fixed height that paints its own content over the view's plain item background
// (hover and selection as the style draws them, without the item's text or icon).
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override;

protected:
    void paintBackground(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    int _height;
};
