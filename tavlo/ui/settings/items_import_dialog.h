#pragma once

#include "tavlo/services/items_import_plan.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>
#include <QStringList>

#include <memory>

class QFont;
class QLabel;
class QPushButton;

namespace tavlo {

class L;
class TableSaveDialogs;

// The preview of an items file before anything is written: how many rows add, update or cannot
// be used, the columns ignored, the first rows with errors and the first rows to import. Import is
// offered only when a row can be imported; the rows with errors can be saved as a CSV file.
class ItemsImportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int badShown = 8;
    static constexpr int rowsShown = 6;

    ItemsImportDialog(const L& l, std::shared_ptr<const ImportPlan> plan,
        std::shared_ptr<TableSaveDialogs> saveDialogs, QWidget* parent = nullptr);

    // Shows the dialog through the screen's host, built and sized in this turn and shown in the
    // next; true only for Import, false when the screen goes before it answers.
    static QFuture<bool> ask(const ControlContext& ctx, std::shared_ptr<const ImportPlan> plan,
        std::shared_ptr<TableSaveDialogs> saveDialogs = nullptr);

    // Loads the fonts the dialog's lines are shaped in, for text in `l`'s language at `font`: the
    // first dialog of a process then does not load them as it is built. Nothing is shown.
    static void prepareFonts(const L& l, const QFont& font);

    // "+" for a new item or "↻" for an update, the name (the item's own when the row has none)
    // and, two blanks further, the sale price when the row has one. `isolated` sets the name
    // apart from the line's direction.
    static QString rowLine(const ImportRow& row, bool isolated = false);
    // Every row with an error, in file order, for the CSV file.
    static ReportTable badTable(const L& l, const ImportPlan& plan);

    QLabel* countsLine() const { return _counts; }
    QLabel* ignoredLine() const { return _ignored; }
    // The lines shown, top to bottom, "…" included.
    const QStringList& badLines() const { return _badLines; }
    const QStringList& rowLines() const { return _rowLines; }
    QPushButton* importButton() const { return _import; }
    QPushButton* saveButton() const { return _save; }

private:
    void _saveBad();

    const L& _l;
    std::shared_ptr<const ImportPlan> _plan;
    std::shared_ptr<TableSaveDialogs> _saveDialogs;
    QLabel* _counts = nullptr;
    QLabel* _ignored = nullptr;
    QStringList _badLines;
    QStringList _rowLines;
    QPushButton* _save = nullptr;
    QPushButton* _import = nullptr;
};

} // namespace tavlo
