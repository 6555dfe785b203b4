/*
 * Lists the invoices of a period with their profit, margin, revenue and cost in a sortable grid,
 * and builds the same columns as a table for export. The constructor lays out a stack of spinner,
 * error label and grid and sets a starting period; load() then queries the period held in `from`
 * and `to`. An answer goes to _show(), which fills the grid and keeps a copy in `shownRows` for
 * the export, while failed() brings up the error label. A new period and the return from an opened
 * invoice both go through _reload().
 */
#include "tavlo/ui/reports/invoice_profits_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/material.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/posting/posting_db.h"
#include "tavlo/l10n/home_texts.h"
#include "tavlo/l10n/report_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/grid_export_button.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/range_bar.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/routes/doc_routes.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/navigator.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tavlo {

namespace {

using ProfitRow = db::InvoiceProfitRow;

// Used for the margin cells and their footer alike, so both round the same way: 14 gives "14.0".
QString invoiceProfitOneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

InvoiceProfitPage::InvoiceProfitPage(QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("invoiceProfitPage"));
    setErrorRoute(ErrorRoute::LogOnly, QStringLiteral("invoice profits"));
    // The starting period runs from midnight on the first of the current month to the moment the
    // page is made: opened on 17 March at 14:30, it covers 1 March 00:00 to 17 March 14:30.
    const QDateTime now = QDateTime::currentDateTime();
    from = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    to = now;
    const L& texts = l();
    // The callbacks below can outlive the page; the pointer turns null when the page is destroyed,
    // and each of them checks it first.
    QPointer<InvoiceProfitPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _export = new GridExportButton([self]() -> std::optional<ReportTable> {
        if (!self)
            return std::nullopt;
        return self->_table();
    });
    _export->setObjectName(QStringLiteral("invoiceProfit.export"));
    _bar = new quv::QuvAppBar(
        HomeTexts::invoiceProfits.of(texts), quv::QuvAppBarOptions().withActions({ _export }));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    column->addWidget(_bar);
    _range = new RangeBar(
        from, to,
        [self](const QDateTime& f, const QDateTime& t) {
            if (self)
                self->setPeriod(f, t);
        },
        nullptr, {}, this);
    column->addWidget(_range);
    auto* hint = new HintText(&texts, ReportTexts::profitHint.of(texts, { settings().currency() }), {},
        nullptr, ThemeText::bodySmall(), Qt::AlignLeading);
    hint->setObjectName(QStringLiteral("invoiceProfit.hint"));
    hint->setContentsMargins(12, 0, 12, 6);
    column->addWidget(hint);

    // The order of adding matters: spinner 0, error label 1, grid box 2. The grid box is not kept
    // in a member, so _show() and showsGrid() find it by index 2, and a page inserted before it
    // would break both.
    _area = new QStackedWidget;
    _spinner = new QWidget;
    auto* spinColumn = new QVBoxLayout(_spinner);
    auto* progress = new QProgressBar;
    // An equal minimum and maximum of 0 makes the bar a moving busy indicator without a
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    spinColumn->addStretch(1);
    spinColumn->addWidget(progress, 0, Qt::AlignHCenter);
    spinColumn->addStretch(1);
    _area->addWidget(_spinner);
    _error = new QLabel(ReportTexts::unexpectedError.of(texts));
    _error->setObjectName(QStringLiteral("invoiceProfit.error"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    ThemeText::bodyLarge().applyTo(_error);
    _area->addWidget(_error);
    DataGridSpec<ProfitRow> spec;
    spec.columns = _columns(texts);
    spec.sortable = true;
    spec.emptyText = HomeTexts::nothingFound.of(texts);
    spec.onTap = [self](const ProfitRow& row) {
        if (self)
            self->openInvoice(row);
    };
    _grid = new DataGrid<ProfitRow>(std::move(spec));
    _grid->setObjectName(QStringLiteral("invoiceProfit.grid"));
    auto* gridBox = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridBox);
    gridColumn->setContentsMargins(8, 0, 8, 8);
    gridColumn->addWidget(_grid);
    _area->addWidget(gridBox);
    _area->setCurrentWidget(_spinner);
    column->addWidget(_area, 1);
}

InvoiceProfitPage::~InvoiceProfitPage() = default;

// Works out the margin of the totals, not the average of the rows' percentages. Revenue 100 with
// cost 50 and revenue 900 with cost 810 give (1000 - 860) / 1000, so "14.0", where the average of
// 50 and 10 would say 30.
QString InvoiceProfitPage::marginFooter(const std::vector<db::InvoiceProfitRow>& rows)
{
    double revenue = 0;
    double cost = 0;
    for (const ProfitRow& r : rows) {
        revenue += r.revenue;
        cost += r.cost;
    }
    // Guards the division. An empty list ends here with an empty footer, as do revenues that
    // cancel out, since a sum of doubles may miss zero by a tiny remainder.
    if (std::abs(revenue) < 1e-9)
        return {};
    return invoiceProfitOneDecimal((revenue - cost) / revenue * 100);
}

std::vector<GridCol<db::InvoiceProfitRow>> InvoiceProfitPage::_columns(const L& texts) const
{
    using Col = GridCol<ProfitRow>;
    // Both words are captured by value in the cell functions, so the columns keep no reference to
    // `texts`.
    const QString returnWord = ReportTexts::saleReturn.of(texts);
    const QString cashCustomer = ReportTexts::cashCustomer.of(texts);
    std::vector<Col> cols;
    cols.push_back(Col::text(
        ReportTexts::colInvoiceNo.of(texts),
        [returnWord](const ProfitRow& r) {
            const QString number = QString::number(r.number);
            // Rows of type 23 carry the return word before the number, which sets them apart from
            // an invoice with the same number.
            return r.type == 23 ? returnWord + QLatin1Char(' ') + number : number;
        },
        96));
    GridNumberOptions<ProfitRow> money;
    money.signColor = true;
    money.sum = true;
    cols.push_back(Col::number(
        ReportTexts::colProfit.of(texts), [](const ProfitRow& r) { return r.revenue - r.cost; }, money));
    // Percentages can't be added up, so this column takes its own footer in place of `sum`.
    GridNumberOptions<ProfitRow> margin;
    margin.blankZero = true;
    margin.signColor = true;
    margin.format = invoiceProfitOneDecimal;
    margin.footer = marginFooter;
    margin.width = 64;
    // A row without a margin is passed on as 0, so it can't be told from a row whose margin really
    // is 0.
    cols.push_back(Col::number(
        QStringLiteral("%"), [](const ProfitRow& r) { return r.margin().value_or(0.0); }, margin));
    cols.push_back(Col::number(
        ReportTexts::colRevenue.of(texts), [](const ProfitRow& r) { return r.revenue; }, money));
    cols.push_back(Col::number(
        ReportTexts::colCost.of(texts), [](const ProfitRow& r) { return r.cost; }, money));
    cols.push_back(
        Col::date(ReportTexts::colDate.of(texts), [](const ProfitRow& r) { return std::optional(r.date); }));
    cols.push_back(Col::text(
        ReportTexts::colCustomer.of(texts),
        [cashCustomer](const ProfitRow& r) { return r.party.isEmpty() ? cashCustomer : r.party; }, 150));
    return cols;
}

// Takes the columns from the same _columns() as the grid, so a column added there reaches the
// export too. The rows come from `shownRows`, in the order they were loaded.
ReportTable InvoiceProfitPage::_table() const
{
    const L& texts = l();
    const QString subtitle = Fmt::date(from) + QStringLiteral(" - ") + Fmt::date(to)
        + QStringLiteral("  \u00B7  ") + settings().currency();
    return reportTable(HomeTexts::invoiceProfits.of(texts), subtitle, _columns(texts), shownRows);
}

void InvoiceProfitPage::setPeriod(const QDateTime& newFrom, const QDateTime& newTo)
{
    // The new period must be stored before the reload, because load() reads it from these fields.
    from = newFrom;
    to = newTo;
    _range->setRange(from, to);
    _reload();
}

void InvoiceProfitPage::_reload()
{
    refresh();
}

void InvoiceProfitPage::load()
{
    try {
        _rows = db().posting().invoiceProfits(from, to);
    } catch (...) {
        // An exception thrown while the query is being started becomes a failed future, so it
        // reaches fetch() the same way as a failure of the query itself.
        _rows = QtFuture::makeExceptionalFuture<std::vector<ProfitRow>>(std::current_exception());
    }
    // The previous result stays until the new answer; the spinner shows only before the first.
    if (_area->currentWidget() == _error)
        _area->setCurrentWidget(_spinner);
    QPointer<InvoiceProfitPage> self(this);
    fetch(_rows, [self](std::vector<db::InvoiceProfitRow> rows) {
        if (self)
            self->_show(std::move(rows));
    });
}

void InvoiceProfitPage::_show(std::vector<db::InvoiceProfitRow> rows)
{
    // The copy has to come before the move below, which gives the vector's contents away.
    shownRows = rows;
    _grid->setRows(std::move(rows));
    _area->setCurrentIndex(2);
}

void InvoiceProfitPage::openInvoice(const db::InvoiceProfitRow& row)
{
    QPointer<InvoiceProfitPage> self(this);
    // The `tavlo::` prefix is needed because this method hides the free function of the same name.
    // The result is not looked at, so the list reloads whichever value comes back.
    act(tavlo::openInvoice(this, row.type, row.guid), [self](bool) {
        if (self)
            self->_reload();
    });
}

bool InvoiceProfitPage::showsError() const
{
    return _area->currentWidget() == _error;
}

bool InvoiceProfitPage::showsSpinner() const
{
    return _area->currentWidget() == _spinner;
}

bool InvoiceProfitPage::showsGrid() const
{
    return _area->currentIndex() == 2;
}

// Replaces the grid even when it already shows an earlier result; `shownRows` keeps those rows.
// The next load() swaps the label for the spinner, and the next answer brings the grid back.
void InvoiceProfitPage::failed(std::exception_ptr error)
{
    _area->setCurrentWidget(_error);
    Page::failed(error);
}

} // namespace tavlo
