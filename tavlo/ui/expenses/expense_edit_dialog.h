#pragma once

#include "tavlo/db/ledger_types.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace tavlo {

class L;

// What the expense dialog was closed with, and its two names at that moment.
struct ExpenseEdit {
    enum class Action { cancel, remove, save };
    Action action = Action::cancel;
    QString aNa;
    QString eNa;
};

// The dialog of one expense kind, or of a new one when `expense` is none: its Arabic and English
// names; Delete is offered for an existing kind only.
class ExpenseEditDialog : public QDialog {
    Q_OBJECT
public:
    ExpenseEditDialog(const L& l, const std::optional<db::Expense>& expense, QWidget* parent = nullptr);

    ExpenseEdit answer() const;

    QLineEdit* nameField() const { return _aNa; }
    QLineEdit* englishField() const { return _eNa; }

private:
    void _close(ExpenseEdit::Action action);

    ExpenseEdit::Action _action = ExpenseEdit::Action::cancel;
    QLineEdit* _aNa = nullptr;
    QLineEdit* _eNa = nullptr;
};

} // namespace tavlo
