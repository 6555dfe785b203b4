/*
 * Asks for the two names of an expense kind and records which button ended the dialog. The
 * constructor builds the fields and buttons, each button passes its action to `_close`, and the
 * caller reads `answer` afterwards. Nothing is checked or stored here: the names are returned as
 * typed, spaces included.
 */
#include "tavlo/ui/expenses/expense_edit_dialog.h"

#include "quv_ui/src/palette.h"
#include "tavlo/l10n/expenses_texts.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

ExpenseEditDialog::ExpenseEditDialog(const L& l, const std::optional<db::Expense>& expense, QWidget* parent)
    : QDialog(parent)
{
    namespace ET = ExpensesTexts;
    // An existing kind is titled with its Arabic name; a new one with the texts for add and
    // expense joined by " - ".
    const QString title = expense ? expense->aNa : ET::add.of(l) + QStringLiteral(" - ") + ET::expense.of(l);
    QVBoxLayout* column = startEditDialog(this, QStringLiteral("expenseDialog"), l.isEnglish(), title);

    _aNa = addDialogField(
        column, QStringLiteral("expense.aNa"), ET::name.of(l), expense ? expense->aNa : QString());
    _eNa = addDialogField(
        column, QStringLiteral("expense.eNa"), ET::englishName.of(l), expense ? expense->eNa : QString());
    if (!expense)
        _aNa->setFocus();

    auto* buttons = new QDialogButtonBox;
    if (expense) {
        QPushButton* remove = addDialogButton(buttons, QStringLiteral("expense.delete"), ET::remove.of(l),
            QDialogButtonBox::DestructiveRole, QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        connect(remove, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::remove); });
    }
    QPushButton* cancel = addDialogButton(buttons, QStringLiteral("cancelButton"), ET::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::cancel); });
    QPushButton* save = addDialogButton(buttons, QStringLiteral("expense.save"), ET::save.of(l),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    // Enter presses this button.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::save); });
    column->addWidget(buttons);
}

void ExpenseEditDialog::_close(ExpenseEdit::Action action)
{
    // Stored before `done`, which ends the dialog and lets the caller read `answer`. Escape does
    // not come through here and leaves the initial `cancel` in place.
    _action = action;
    // Delete counts as accepted too, so the result code alone does not tell it from a save; the
    // action does.
    done(action == ExpenseEdit::Action::cancel ? QDialog::Rejected : QDialog::Accepted);
}

ExpenseEdit ExpenseEditDialog::answer() const
{
    ExpenseEdit edit;
    edit.action = _action;
    edit.aNa = _aNa->text();
    edit.eNa = _eNa->text();
    return edit;
}

} // namespace tavlo
