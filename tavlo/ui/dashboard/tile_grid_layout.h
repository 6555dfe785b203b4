#pragma once

#include <QLayout>
#include <QList>

namespace tavlo {

// The home screen's grid of tiles: as many columns as fit with cells at most `maxCell` wide and
// `gap` apart both ways, each cell `aspect` times as wide as it is high. Its height follows its
// width; it never scrolls by itself.
class TileGridLayout : public QLayout {
public:
    explicit TileGridLayout(QWidget* parent = nullptr, int maxCell = 180, int gap = 12, double aspect = 1.15);
    ~TileGridLayout() override;

    // Columns and cell size for a width.
    int columnsFor(int width) const;
    QSize cellFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> _items;
    int _maxCell;
    int _gap;
    double _aspect;
};

} // namespace tavlo
