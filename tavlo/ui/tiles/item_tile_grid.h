#pragma once

#include <QAbstractItemView>

namespace tavlo {

// A grid of equal tiles over a list model, laid out by arithmetic: as many columns as fit with
// tiles at most 130 wide, 8 between tiles and around the grid, each tile 0.8 as wide as high,
// filled from the start edge. Only the tiles in view are painted or asked for, so a list of
// 100,000 items lays out at once. A tap on a tile emits `clicked`.
class ItemTileGrid : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr double maxTileWidth = 130.0;
    static constexpr double gap = 8.0;
    static constexpr double aspect = 0.8;

    explicit ItemTileGrid(QWidget* parent = nullptr);

    struct Metrics {
        int columns = 1;
        double tileWidth = 0.0;
        double tileHeight = 0.0;
    };
    // The layout for a viewport `width` wide.
    static Metrics metricsFor(double width);
    Metrics metrics() const { return metricsFor(viewport()->width()); }
    // The rows of the model that are (partly) in view, as [first, last]; last < first when none.
    std::pair<int, int> visibleRange() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QRectF tileRect(int row, const Metrics& m) const;
    int rowCountOfModel() const;
};

} // namespace tavlo
