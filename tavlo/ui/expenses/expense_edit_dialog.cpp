#include "tavlo/ui/expenses/expense_edit_dialog.h"

#include "quv_ui/src/palette.h"
#include "tavlo/l10n/expenses_texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

QLineEdit* expenseDialogField(
    const QString& key, const QString& label, const QString& text, QVBoxLayout* column)
{
    auto* caption = new QLabel(label);
    column->addWidget(caption);
    auto* field = new QLineEdit(text);
    field->setObjectName(key);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    column->addWidget(field);
    return field;
}

QPushButton* expenseDialogButton(QDialogButtonBox* box, const QString& key, const QString& text,
    QDialogButtonBox::ButtonRole role, const QString& kind)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(key);
    button->setAutoDefault(false);
    button->setProperty("quvKind", kind);
    return button;
}

} // namespace

ExpenseEditDialog::ExpenseEditDialog(const L& l, const std::optional<db::Expense>& expense, QWidget* parent)
    : QDialog(parent)
{
    namespace ET = ExpensesTexts;
    setObjectName(QStringLiteral("expenseDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    const QString title = expense ? expense->aNa : ET::add.of(l) + QStringLiteral(" - ") + ET::expense.of(l);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);

    _aNa = expenseDialogField(
        QStringLiteral("expense.aNa"), ET::name.of(l), expense ? expense->aNa : QString(), column);
    _eNa = expenseDialogField(
        QStringLiteral("expense.eNa"), ET::englishName.of(l), expense ? expense->eNa : QString(), column);
    if (!expense)
        _aNa->setFocus();

    auto* buttons = new QDialogButtonBox;
    if (expense) {
        QPushButton* remove = expenseDialogButton(buttons, QStringLiteral("expense.delete"), ET::remove.of(l),
            QDialogButtonBox::DestructiveRole, QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(quv::C::danger().name()));
        connect(remove, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::remove); });
    }
    QPushButton* cancel = expenseDialogButton(buttons, QStringLiteral("cancelButton"), ET::cancel.of(l),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::cancel); });
    QPushButton* save = expenseDialogButton(buttons, QStringLiteral("expense.save"), ET::save.of(l),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { _close(ExpenseEdit::Action::save); });
    column->addWidget(buttons);
}

void ExpenseEditDialog::_close(ExpenseEdit::Action action)
{
    _action = action;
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
