#pragma once

#include "tavlo/services/cart_snapshot.h"
#include "tavlo/ui/row_model.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QListView;

namespace tavlo {

// Where the visible line columns of the customer display sit across a row. The item column
// takes 9 shares (6 when more than 4 columns show), the code column 3, every other column 2.
struct CustDisplayColumns {
    static int share(int column, int visibleCount);
    // Columns 3 to 8 (quantity to total with tax): aligned to the end and read left to right.
    static bool numeric(int column) { return column >= 3; }
    // The left and right edge of each visible column in a row `width` wide, in the order of
    // `visible`; right to left puts the first one at the right. The last column ends at the edge.
    static std::vector<std::pair<int, int>> spans(const std::vector<int>& visible, int width, bool rtl);
};

// The cart's lines on the customer display: a header row with the titles of the visible columns
// over a list of one row per line, newest at the end. The list is a model over the lines, drawn
// by one delegate, so a long cart costs only the rows in view. Even rows are white, odd rows
// lightly tinted, every row has a thin rule under it. Cells cut what does not fit with an
// ellipsis: header cells after one line, line cells after two.
class CustDisplayLinesTable : public QWidget {
    Q_OBJECT
public:
    explicit CustDisplayLinesTable(QWidget* parent = nullptr);
    ~CustDisplayLinesTable() override;

    // The visible columns (increasing), their titles, the direction and the scale of every size.
    void setColumns(std::vector<int> visible, QStringList titles, bool rtl, double scale);
    // Replaces the lines; when their number differs from the last call the list goes to its end
    // once the frame is drawn. A list at its end stays there when its height changes.
    void setLines(const std::vector<CartLineSnap>& lines);

    const std::vector<int>& visible() const { return _visible; }
    const QStringList& titles() const { return _titles; }
    bool rtl() const { return _rtl; }
    double scale() const { return _scale; }
    QListView* list() const { return _list; }
    RowModel<CartLineSnap>* model() const { return _model.get(); }
    QWidget* header() const;

    // Row height and header height at the current scale.
    int rowHeight() const;
    int headerHeight() const;

private:
    class Header;
    class Delegate;

    std::vector<int> _visible;
    QStringList _titles;
    bool _rtl = true;
    double _scale = 1.0;
    size_t _lastCount = 0;
    // The list shows its last row.
    bool _atEnd = true;
    Header* _header;
    QListView* _list;
    Delegate* _delegate;
    std::unique_ptr<RowModel<CartLineSnap>> _model;
};

} // namespace tavlo
