#include "tavlo/ui/expenses/expenses_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/app_scope.h"
#include "tavlo/db/app_database.h"
#include "tavlo/l10n/expenses_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/fixed_row_delegate.h"
#include "tavlo/ui/controls/floating_button.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/expenses/expense_edit_dialog.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

namespace ExpT = ExpensesTexts;

constexpr char32_t expensesReceiptGlyph = 0xE8B0; // receipt
constexpr char32_t expensesAddGlyph = 0xE145; // add
constexpr int expensesRowHeight = 60;

// Paints an expense row: the receipt icon, the Arabic name and, when there is one, the English
// name under it; a thin divider above every row but the first.
class ExpenseRowDelegate : public FixedRowDelegate {
public:
    explicit ExpenseRowDelegate(QObject* parent)
        : FixedRowDelegate(expensesRowHeight, parent)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintBackground(painter, option, index);

        painter->save();
        if (index.row() > 0) {
            painter->setPen(quv::C::line());
            painter->drawLine(
                option.rect.left() + 16, option.rect.top(), option.rect.right() - 16, option.rect.top());
        }
        const Qt::LayoutDirection dir = option.direction;
        const QRect r = option.rect.adjusted(16, 6, -16, -6);
        const QRect icon = QStyle::visualRect(dir, r, QRect(r.left(), r.center().y() - 12, 24, 24));
        quv::QuvSymbols::paint(*painter, icon, expensesReceiptGlyph, quv::C::muted());
        const QRect text
            = QStyle::visualRect(dir, r, QRect(r.left() + 40, r.top(), r.width() - 40, r.height()));
        const Qt::Alignment side = dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        const QString subtitle = index.data(ExpensesPage::subtitleRole).toString();
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::DemiBold);
        painter->setFont(titleFont);
        painter->setPen(quv::C::ink());
        const QRect top
            = subtitle.isEmpty() ? text : QRect(text.left(), text.top(), text.width(), text.height() / 2);
        painter->drawText(top, int(side | (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom)),
            QFontMetrics(titleFont).elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
        if (!subtitle.isEmpty()) {
            QFont subFont = option.font;
            subFont.setPointSizeF(std::max(7.0, subFont.pointSizeF() - 1));
            painter->setFont(subFont);
            painter->setPen(quv::C::muted());
            const QRect bottom(text.left(), top.bottom() + 2, text.width(), text.height() - top.height() - 2);
            painter->drawText(bottom, int(side | Qt::AlignTop),
                QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, bottom.width()));
        }
        painter->restore();
    }
};

} // namespace

ExpensesPage::ExpensesPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("expensesPage"));
    // Only the refusal of a kind in use is this page's to tell.
    setErrorRoute(ErrorRoute::ErrorBar);
    const L& texts = l();
    setLayoutDirection(texts.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new quv::QuvAppBar(ExpT::title.of(texts));
    _bar->setObjectName(QStringLiteral("expensesAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);

    std::vector<RowColumn<db::Expense>> columns;
    columns.emplace_back(
        ExpT::title.of(texts), [](const db::Expense& e) { return QVariant(e.aNa); },
        Qt::AlignLeading | Qt::AlignVCenter, nullptr,
        std::vector<std::pair<int, RowColumn<db::Expense>::Cell>> {
            { subtitleRole, [](const db::Expense& e) { return QVariant(e.eNa); } },
        });
    _model = new RowModel<db::Expense>(std::move(columns), this);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("expenses.list"));
    _list->setModel(_model);
    _list->setItemDelegate(new ExpenseRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const db::Expense* row = _model->rowAt(index.row()))
            _edit(*row);
    });
    column->addWidget(_list, 1);
    // The add button floats over this clear band, never over the last kind.
    column->addSpacing(96);

    _fab = new QPushButton(this);
    _fab->setObjectName(QStringLiteral("expenses.add"));
    _fab->setProperty("quvKind", QStringLiteral("fab"));
    _fab->setIcon(quv::QuvSymbols::icon(expensesAddGlyph, quv::C::onAccent()));
    _fab->setIconSize(QSize(24, 24));
    _fab->setToolTip(ExpT::add.of(texts));
    _fab->setAccessibleName(ExpT::add.of(texts));
    _fab->setCursor(Qt::PointingHandCursor);
    connect(_fab, &QPushButton::clicked, this, [this] { _edit(std::nullopt); });
    _fab->raise();

    if (AppScope* scope = AppScope::find(this))
        connect(scope, &AppScope::databaseChanged, this, &ExpensesPage::refresh);
}

void ExpensesPage::open(QWidget* from)
{
    if (Navigator* nav = Navigator::of(from))
        nav->push(new ExpensesPage(nav));
}

void ExpensesPage::load()
{
    QPointer<ExpensesPage> self(this);
    keep(db().watchExpenses(
        this,
        [self](const std::vector<db::Expense>& rows) {
            if (self)
                self->_take(rows);
        },
        streamFailure()));
}

void ExpensesPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    _placeAdd();
}

void ExpensesPage::_placeAdd()
{
    placeFloatingButton(_fab, this, QSize(56, 56));
}

void ExpensesPage::_take(const std::vector<db::Expense>& rows)
{
    _model->setRows(rows);
}

void ExpensesPage::_done()
{
    ++_actionsDone;
    emit acted();
}

void ExpensesPage::_edit(const std::optional<db::Expense>& expense)
{
    AppScope* scope = AppScope::find(this);
    if (!scope || !scope->host())
        return;
    auto* dialog = new ExpenseEditDialog(l(), expense, this);
    QPointer<ExpenseEditDialog> guard(dialog);
    QFuture<ExpenseEdit> answer = runDialog<ExpenseEdit>(
        *scope->host(), dialog, [guard](int) { return guard ? guard->answer() : ExpenseEdit {}; },
        ExpenseEdit {});
    QPointer<ExpensesPage> self(this);
    act(answer, [self, expense](const ExpenseEdit& edit) { self->_apply(expense, edit); });
}

void ExpensesPage::_apply(const std::optional<db::Expense>& expense, const ExpenseEdit& edit)
{
    if (!isVisible())
        return _done();
    switch (edit.action) {
    case ExpenseEdit::Action::cancel:
        return _done();
    case ExpenseEdit::Action::remove:
        if (expense)
            return _delete(*expense);
        return _done();
    case ExpenseEdit::Action::save:
        break;
    }
    const QString aNa = edit.aNa.trimmed();
    if (aNa.isEmpty())
        return _done();
    db::ExpensesCompanion row;
    if (expense)
        row.expId = expense->expId;
    row.aNa = aNa;
    row.eNa = edit.eNa.trimmed();
    QPointer<ExpensesPage> self(this);
    act(db().saveExpense(row), [self](qint64) { self->_done(); });
}

void ExpensesPage::_delete(const db::Expense& expense)
{
    QPointer<ExpensesPage> self(this);
    act(confirm(control(), ExpT::deleteRecord.of(l())), [self, expId = expense.expId](bool yes) {
        if (!yes || !self->isVisible())
            return self->_done();
        self->act(self->db().deleteExpense(expId), [self](bool deleted) {
            if (!deleted && self->isVisible())
                ContextX::snack(self, ExpT::inUse.of(self->l()));
            self->_done();
        });
    });
}

} // namespace tavlo
