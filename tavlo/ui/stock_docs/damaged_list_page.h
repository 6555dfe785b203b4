#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <vector>

class QLabel;

namespace tavlo {

// The saved damaged-goods write-offs, newest first: one row per write-off with its number, date
// and note. It follows the live write-offs, so a saved one shows up and a deleted one goes by
// itself. A tap opens the write-off; the floating button adds one. UI thread only.
class DamagedListPage : public ListPage {
    Q_OBJECT
public:
    static constexpr int numberRole = Qt::UserRole + 2;
    static constexpr int noteRole = Qt::UserRole + 3;

    explicit DamagedListPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    const std::vector<db::Settlement>& rows() const { return _model->rows(); }
    // Whether the first answer has come.
    bool answered() const { return _answered; }
    QLabel* emptyLabel() const { return _empty; }

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;

private:
    void _take(const std::vector<db::Settlement>& rows);

    RowModel<db::Settlement>* _model = nullptr;
    QLabel* _empty = nullptr;
    bool _answered = false;

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _openRow(int row);
    void _addNew();
};

} // namespace tavlo
