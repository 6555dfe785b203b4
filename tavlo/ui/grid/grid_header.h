#pragma once

#include <QHeaderView>

namespace tavlo {

struct GridFrame;

// The header strip of one grid part, 46 high: bold titles of at most two lines with the sort
// arrow after the title of the sort column, and the collapse-all/expand-all glyph in the lead
// column of a grouped grid.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(const GridFrame* frame, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The titles' font.
    QFont titleFont() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const GridFrame* _frame;
};

} // namespace tavlo
