#pragma once

#include <QWidget>

namespace tavlo {

struct GridFrame;

// The footer strip of one grid part, 46 high: each column's footer over all rows, in bold; the
// lead column and columns without a footer stay empty. Shows the slots [first, last).
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(const GridFrame* frame, QWidget* parent = nullptr);

    void setSlots(int first, int last);
    // The footers' font.
    QFont textFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const GridFrame* _frame;
    int _first = 0;
    int _last = 0;
};

} // namespace tavlo
