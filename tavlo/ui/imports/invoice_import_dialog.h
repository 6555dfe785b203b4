#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/services/invoice_import.h"
#include "tavlo/services/report_table.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

class QScrollArea;
class QPushButton;
class QVBoxLayout;

namespace tavlo {

class L;

// The spreadsheet letters of a 0-based column: 0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
QString columnLetter(int column);

// The check of how a purchase-invoice sheet will be read before its lines go into the open
// invoice: the title row, a column per field, the counts and warnings of the plan with a preview
// and the skipped rows, which can be saved as a CSV file. Writes nothing to the shop; "Import"
// hands back the plan and whether new items are to be made.
class InvoiceImportDialog : public QDialog {
    Q_OBJECT
public:
    // `ctx` shows the save dialog of the skipped rows; `screenWidth` decides the pickers' rows.
    InvoiceImportDialog(const ControlContext& ctx, SheetData sheet, db::ItemViews items,
        std::vector<db::Unit> units, int screenWidth, QWidget* parent = nullptr);

    // Shown through the context's host; none when cancelled or when the screen is gone.
    static QFuture<std::optional<InvImportChoice>> open(
        const ControlContext& ctx, SheetData sheet, db::ItemViews items, std::vector<db::Unit> units);

    bool titlesOn() const { return _titles; }
    int titlesAt() const { return _titlesAt; }
    const InvColumns& columns() const { return _columns; }
    const InvPlan& plan() const { return _plan; }
    bool addNew() const { return _addNew; }
    // The number of columns offered: the most cells of any row of the sheet.
    int sheetWidth() const { return _width; }
    // The lines that will be added: all of them with new items on, else those that are not new.
    int ready() const;
    bool canImport() const;
    InvImportChoice choice() const { return { _plan, _addNew }; }

private:
    void _rebuild();
    QWidget* _buildBody();
    QWidget* _buildPickers();
    void _addPlan(QVBoxLayout* column);

    ControlContext _ctx;
    const L* _l;
    SheetData _sheet;
    db::ItemViews _items;
    std::vector<db::Unit> _units;
    int _screenWidth;
    bool _titles = false;
    int _titlesAt = 0;
    InvColumns _columns;
    InvPlan _plan;
    bool _addNew = true;
    int _width = 0;

    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QPushButton* _import = nullptr;

private:
    void _replan();
    // -1 takes the field's column away; any other column first leaves the field that held it.
    void _setColumn(InvField field, int column);
    void _setAddNew(bool on);
    // Asks where to save the skipped rows and writes them; a write failure goes to the error bar.
    void _saveList();

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _setTitles(bool on);
    // The letters, and the first non-blank cell of the column near the top as a sample.
    QString _columnLabel(int column) const;
    // The skipped rows as a table, the same rows for display and for the file.
    ReportTable _skippedTable() const;
};

} // namespace tavlo
