#pragma once

#include "tavlo/db/invoice_profit.h"
#include "tavlo/services/grid_col.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/grid/data_grid.h"
#include "tavlo/ui/page.h"

#include <QDateTime>
#include <QFuture>

#include <vector>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class GridExportButton;
class RangeBar;

// One row per sale and sale return of a period with its revenue without tax, its FIFO cost, the
// profit and the margin, with totals; a row opens the invoice, and closing it queries again. Only
// the latest query's answer is shown.
class InvoiceProfitPage : public Page {
    Q_OBJECT
public:
    explicit InvoiceProfitPage(QWidget* parent = nullptr);
    ~InvoiceProfitPage() override;

    QDateTime from;
    QDateTime to;
    // The pending or finished answer of the latest query.
    QFuture<std::vector<db::InvoiceProfitRow>> _rows;
    // The rows last shown, for the export.
    std::vector<db::InvoiceProfitRow> shownRows;

    void setPeriod(const QDateTime& newFrom, const QDateTime& newTo);
    // As a tap on a row.
    void openInvoice(const db::InvoiceProfitRow& row);
    // The "%" footer over these rows: total profit over total revenue, one decimal.
    static QString marginFooter(const std::vector<db::InvoiceProfitRow>& rows);

    // What the result area shows.
    bool showsError() const;
    bool showsSpinner() const;
    bool showsGrid() const;
    DataGrid<db::InvoiceProfitRow>* grid() const { return _grid; }
    QLabel* errorLabel() const { return _error; }
    GridExportButton* exportButton() const { return _export; }
    RangeBar* rangeBar() const { return _range; }

protected:
    void load() override;
    // The failure shows as the page's error text and goes no further than the log.
    void failed(std::exception_ptr error) override;

private:
    void _show(std::vector<db::InvoiceProfitRow> rows);

    quv::QuvAppBar* _bar;
    GridExportButton* _export;
    RangeBar* _range;
    QStackedWidget* _area;
    QWidget* _spinner;
    QLabel* _error;
    DataGrid<db::InvoiceProfitRow>* _grid;

private:
    void _reload();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    std::vector<GridCol<db::InvoiceProfitRow>> _columns(const L& l) const;
    ReportTable _table() const;
};

} // namespace tavlo
