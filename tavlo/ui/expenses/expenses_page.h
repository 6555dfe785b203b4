#pragma once

#include "tavlo/db/ledger_types.h"
#include "tavlo/ui/list_page.h"
#include "tavlo/ui/row_model.h"

#include <optional>
#include <vector>

namespace tavlo {

struct ExpenseEdit;

// The expense kinds that payment vouchers pay for: one row per live kind (by ExpID), the dialog
// that adds, renames or deletes one; a kind a live voucher names is not deleted. The list follows
// the live kinds; database errors go to the application's error bar. UI thread only.
class ExpensesPage : public ListPage {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 2;

    explicit ExpensesPage(QWidget* parent = nullptr);

    // Pushes the page on the navigator above `from`; nothing without one.
    static void open(QWidget* from);

    const std::vector<db::Expense>& expenses() const { return _model->rows(); }
    RowModel<db::Expense>* model() const { return _model; }

protected:
    void load() override;
    void rowClicked(int row) override;
    void addClicked() override;

private:
    void _take(const std::vector<db::Expense>& rows);

    RowModel<db::Expense>* _model = nullptr;

private:
    void _delete(const db::Expense& expense);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    // Opens the dialog for `expense`, or for a new kind, and carries out its answer.
    void _edit(const std::optional<db::Expense>& expense);
    void _apply(const std::optional<db::Expense>& expense, const ExpenseEdit& edit);
};

} // namespace tavlo
