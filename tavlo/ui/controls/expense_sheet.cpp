/*
 * Lets the user pick an expense kind from a sheet laid along the bottom of the window. pickExpense
 * reads the kinds from the ledger, opens an ExpenseSheet through the host, and answers with what
 * the sheet's choose stored. The answer travels through one shared promise, which the flow's steps
 * and the screen's destruction can all complete.
 */
#include "tavlo/ui/controls/expense_sheet.h"

#include "tavlo/core/flow.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPromise>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavlo {

ExpenseSheet::ExpenseSheet(const L* l, std::vector<db::Expense> kinds, QWidget* parent)
    : QDialog(parent)
    , _kinds(std::move(kinds))
{
    setObjectName(QStringLiteral("expenseSheet"));
    setWindowTitle(inLang(l, "Expenses", "المصاريف"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("expenseList"));
    _list->setTextElideMode(Qt::ElideRight);
    _list->setUniformItemSizes(true);
    for (const db::Expense& kind : _kinds)
        _list->addItem(kind.aNa);
    column->addWidget(_list);
    connect(
        _list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(_list->row(item)); });
    // Activation covers choosing the current row from the keyboard, which a click handler alone
    // would miss.
    connect(_list, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { choose(_list->row(item)); });
}

void ExpenseSheet::choose(int index)
{
    // Rows are added in the order of `_kinds`, so a row number is also its index there; -1, which
    // row() gives for an unknown item, is ignored.
    if (index < 0 || size_t(index) >= _kinds.size())
        return;
    // Stored before accept(), because the function that reads chosen() runs on the sheet's
    // closing.
    _chosen = _kinds[size_t(index)];
    accept();
}

void ExpenseSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeAtBottom();
    _list->setFocus();
}

// Ten rows of 36 with a frame of 1 want 360 + 2 + 16 = 378, the 16 being the column's top and
// bottom margins. In a window 800 high at y 100, on a taller screen, the limit is 600, so the
// sheet starts at 522 and ends at the window's bottom. The minimum of 120 gives way when the limit
// is lower, which keeps the clamp's bounds in order. An empty list has a row hint of -1, and the
// font's height is used instead.
void ExpenseSheet::placeAtBottom()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect area = window ? window->geometry() : screenArea;
    // As tall as the rows need, at most three quarters of the window it rises over.
    const int rowHeight = std::max(_list->sizeHintForRow(0), fontMetrics().height() + 8);
    const int wanted = int(_kinds.size()) * rowHeight + 2 * _list->frameWidth() + 16;
    const int most = std::min(area.height(), screenArea.height()) * 3 / 4;
    const int height = std::clamp(wanted, std::min(120, most), most);
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}

QFuture<std::optional<db::Expense>> pickExpense(QWidget* screen)
{
    using Result = std::optional<db::Expense>;
    AppScope* scope = screen ? AppScope::find(screen) : nullptr;
    if (!scope)
        return QtFuture::makeReadyFuture(Result());
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    // The list is the screen's: once it goes the sheet is not opened and the answer is none.
    QObject::connect(screen, &QObject::destroyed, [promise] {
        promise->addResult(Result());
        promise->finish();
    });
    // The sheet's wait is the screen's too: were it to go, the answer above is given already.
    // The flow's end is the answer: its failure, or the sheet's choice (none when a wait ended
    // without an answer).
    Flow(screen,
        [promise](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
        })
        .then([scope] { return scope->db().ledger().expensesList(); })
        .then([screen](std::vector<db::Expense> kinds) {
            // Looked up again because the read took time, and the scope or its host may no longer
            // be reachable from the screen.
            AppScope* found = AppScope::find(screen);
            if (!found || !found->host())
                return QtFuture::makeReadyFuture(Result());
            auto* sheet = new ExpenseSheet(&found->l(), std::move(kinds), screen);
            return runDialog<Result>(
                *found->host(), sheet,
                [sheet](int code) { return code == QDialog::Accepted ? sheet->chosen() : Result(); },
                Result());
        })
        .then([promise](const Result& answer) {
            promise->addResult(answer);
            promise->finish();
        })
        .finally([promise](FlowBase::Ending how) {
            // Only a stopped flow is answered here; a failure has gone through the error handler
            // and a completed flow through the step above.
            if (how == FlowBase::Ending::stopped) {
                promise->addResult(Result());
                promise->finish();
            }
        })
        .start();
    return result;
}

} // namespace tavlo
