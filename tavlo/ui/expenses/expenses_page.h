#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/page.h"
#include "tavlo/ui/row_model.h"

#include <optional>
#include <vector>

class QListView;
class QPushButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

struct ExpenseEdit;

// The expense kinds that payment vouchers pay for: one row per live kind (by ExpID), the dialog
// that adds, renames or deletes one; a kind a live voucher names is not deleted. The list follows
// the live kinds; database errors go to the application's error bar. UI thread only.
class ExpensesPage : public Page {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;

    explicit ExpensesPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    const std::vector<db::Expense>& expenses() const { return _model->rows(); }
    RowModel<db::Expense>* model() const { return _model; }
    QListView* list() const { return _list; }
    quv::QuvAppBar* appBar() const { return _bar; }
    QPushButton* addButton() const { return _fab; }
    // How many dialog answers have been carried out (refusals and cancels included).
    int actionsDone() const { return _actionsDone; }

    // Opens the dialog for `expense`, or for a new kind, and carries out its answer.
    void _edit(const std::optional<db::Expense>& expense);
    void _apply(const std::optional<db::Expense>& expense, const ExpenseEdit& edit);
    void _delete(const db::Expense& expense);

signals:
    void acted();

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _take(const std::vector<db::Expense>& rows);
    void _placeAdd();
    void _done();

    quv::QuvAppBar* _bar = nullptr;
    QListView* _list = nullptr;
    RowModel<db::Expense>* _model = nullptr;
    QPushButton* _fab = nullptr;
    int _actionsDone = 0;
};

} // namespace tavlo
