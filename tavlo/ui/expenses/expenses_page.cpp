/*
 * Lists the expense kinds and carries out what the edit dialog answers. `load` subscribes to the
 * kinds and `_take` puts each delivered list into the model; the save and delete paths write to
 * the database and leave the model alone, so changes reach the list through that subscription. A
 * click on a row or on the add button leads to `_edit`, then the dialog, then `_apply`, which
 * saves, passes on to `_delete` or just ends the edit.
 */
#include "tavlo/ui/expenses/expenses_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/l10n/expenses_texts.h"
#include "tavlo/ui/controls/two_line_delegate.h"
#include "tavlo/ui/expenses/expense_edit_dialog.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QListView>
#include <QPainter>

namespace tavlo {

namespace {

namespace ExpT = ExpensesTexts;

constexpr char32_t expensesReceiptGlyph = 0xE8B0; // receipt
constexpr int expensesRowHeight = 60;

// An expense row: the receipt icon, the Arabic name and, when there is one, the English name under
// it; a thin divider above every row but the first.
class ExpenseRowDelegate : public TwoLineDelegate {
public:
    explicit ExpenseRowDelegate(QObject* parent)
        : TwoLineDelegate(
            Look { expensesRowHeight, QMargins(16, 6, 16, 6), 24, 40, ExpensesPage::subtitleRole, true },
            parent)
    {
    }

protected:
    void paintIcon(
        QPainter* painter, const QRect& icon, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        quv::QuvSymbols::paint(*painter, icon, expensesReceiptGlyph, quv::C::muted());
    }
    void paintExtras(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The divider is drawn along a row's top edge, so the first row has none and no line is
        // left under the last.
        if (index.row() == 0)
            return;
        painter->setPen(quv::C::line());
        painter->drawLine(
            option.rect.left() + 16, option.rect.top(), option.rect.right() - 16, option.rect.top());
    }
};

} // namespace

// The texts are looked up through `parent`, because they are arguments of the base constructor and
// the page itself is not built yet.
ExpensesPage::ExpensesPage(QWidget* parent)
    : ListPage(ExpT::title.of(ContextX::l(parent)),
        Names { QStringLiteral("expensesPage"), QStringLiteral("expensesAppBar"),
            QStringLiteral("expenses.list"), QStringLiteral("expenses.add") },
        ExpT::add.of(ContextX::l(parent)), parent)
{
    // Only the refusal of a kind in use is this page's to tell.
    setErrorRoute(ErrorRoute::ErrorBar);
    std::vector<RowColumn<db::Expense>> columns;
    // One column carries both names: the Arabic one as its main value, the English one under
    // `subtitleRole`, the role the row delegate is given for its second line.
    columns.emplace_back(
        ExpT::title.of(l()), [](const db::Expense& e) { return QVariant(e.aNa); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Expense>::Cell>> {
            { subtitleRole, [](const db::Expense& e) { return QVariant(e.eNa); } },
        });
    _model = new RowModel<db::Expense>(std::move(columns), this);
    setRows(_model, new ExpenseRowDelegate(nullptr));
}

void ExpensesPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new ExpensesPage(nav));
}

void ExpensesPage::load()
{
    // The callback checks this pointer, so rows delivered after the page is gone are dropped.
    QPointer<ExpensesPage> self(this);
    keep(db().ledger().watchExpenses(
        this,
        [self](const std::vector<db::Expense>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void ExpensesPage::rowClicked(int row)
{
    // No row, no dialog. The kind is copied into the optional that `_edit` takes, so it does not
    // depend on the model's row afterwards.
    if (const db::Expense* expense = _model->rowAt(row))
        _edit(*expense);
}

void ExpensesPage::addClicked()
{
    _edit(std::nullopt);
}

void ExpensesPage::_take(const std::vector<db::Expense>& rows)
{
    _model->setRows(rows);
}

void ExpensesPage::_edit(const std::optional<db::Expense>& expense)
{
    QPointer<ExpensesPage> self(this);
    // The answer callback keeps its own copy of the kind, so a list refreshed while the dialog is
    // open does not change which kind is edited.
    editInDialog([this, &expense] { return new ExpenseEditDialog(l(), expense, this); },
        [self, expense](const ExpenseEdit& edit) { self->_apply(expense, edit); });
}

void ExpensesPage::_apply(const std::optional<db::Expense>& expense, const ExpenseEdit& edit)
{
    // An answer that arrives while the page is not showing is dropped, even a save or a delete.
    if (!isVisible())
        return done();
    switch (edit.action) {
    case ExpenseEdit::Action::cancel:
        return done();
    case ExpenseEdit::Action::remove:
        if (expense)
            return _delete(*expense);
        return done();
    case ExpenseEdit::Action::save:
        break;
    }
    const QString aNa = edit.aNa.trimmed();
    // A name of spaces alone is empty once trimmed; nothing is written and the edit ends as on
    // cancel. The English name may be empty.
    if (aNa.isEmpty())
        return done();
    db::ExpensesCompanion row;
    // The id marks the row as an existing kind to change; for a new kind it stays unset.
    if (expense)
        row.expId = expense->expId;
    row.aNa = aNa;
    row.eNa = edit.eNa.trimmed();
    QPointer<ExpensesPage> self(this);
    act(db().ledger().saveExpense(row), [self](qint64) { self->done(); });
}

void ExpensesPage::_delete(const db::Expense& expense)
{
    QPointer<ExpensesPage> self(this);
    // The delete is handed over as a callback and not run here. It captures the id by value, since
    // `expense` is a reference that may not last until then.
    confirmDelete(
        ExpT::deleteRecord.of(l()),
        [self, expId = expense.expId] { return self->db().ledger().deleteExpense(expId); },
        ExpT::inUse.of(l()));
}

} // namespace tavlo
