#pragma once

#include "tavlo/db/ledger_types.h"

#include <QDialog>
#include <QFuture>

#include <optional>
#include <vector>

class QListWidget;
class QWidget;

namespace tavlo {

class L;

// A sheet rising from the bottom of the window with one row per expense kind, showing its Arabic
// name; tapping a row accepts the sheet with that kind.
class ExpenseSheet : public QDialog {
    Q_OBJECT
public:
    ExpenseSheet(const L* l, std::vector<db::Expense> kinds, QWidget* parent = nullptr);

    const std::vector<db::Expense>& kinds() const { return _kinds; }
    QListWidget* list() const { return _list; }
    // As if the user tapped row `index`.
    void choose(int index);
    const std::optional<db::Expense>& chosen() const { return _chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeAtBottom();

    std::vector<db::Expense> _kinds;
    QListWidget* _list;
    std::optional<db::Expense> _chosen;
};

// The voucher screen's choice of an expense kind: reads the live kinds, then, while `screen` is
// still shown, opens the sheet. None when the sheet closes without a choice or the screen went
// away; a failing read fails the future.
QFuture<std::optional<db::Expense>> pickExpense(QWidget* screen);

} // namespace tavlo
