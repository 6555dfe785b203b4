#pragma once

#include "tavlo/services/count_import_plan.h"
#include "tavlo/services/report_table.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tavlo {

class HintText;
class TableSaveDialogs;

// The preview of a count file before anything is written: what was read, what is ready, what
// was skipped and why, and the choice of how repeated quantities combine. Closes with the chosen
// merge on Import (offered only when the plan has lines), with nothing otherwise.
class CountImportDialog : public QDialog {
    Q_OBJECT
public:
    // `existing`: item id -> quantity the count being edited already holds. `note`: a warning
    // from the caller, empty for none. `saveDialogs` answers the skipped rows' save questions.
    CountImportDialog(const L& l, SheetData sheet, CountImportPlan plan, std::map<qint64, double> existing,
        QString note, std::shared_ptr<TableSaveDialogs> saveDialogs, QWidget* parent = nullptr);

    // Shows the dialog through the screen's host; yields the merge chosen, or none when it was
    // cancelled, dismissed or its screen went away.
    static QFuture<std::optional<CountMerge>> ask(const ControlContext& ctx, SheetData sheet,
        CountImportPlan plan, std::map<qint64, double> existing, QString note);

    // The numbers that take part joined by " + ", then " = " and the result; the result alone
    // when only one number takes part.
    static QString mergeText(const CountImportLine& line, std::optional<double> existing, CountMerge merge);
    // The skipped rows as a table for the CSV file, all of them in plan order.
    static ReportTable skippedTable(const L& l, const CountImportPlan& plan);

    CountMerge merge() const { return _merge; }
    void choose(CountMerge merge);
    QPushButton* importButton() const { return _import; }
    // The merge texts of the preview lines as shown now, top to bottom.
    QStringList previewTexts() const;

private:
    void _saveList();
    void _redraw();
    std::optional<double> _existingOf(const CountImportLine& line) const;

    const L& _l;
    SheetData _sheet;
    CountImportPlan _plan;
    std::map<qint64, double> _existing;
    std::shared_ptr<TableSaveDialogs> _saveDialogs;
    CountMerge _merge = CountMerge::sum;
    // Plan line index of each preview row, with its merge label.
    QList<std::pair<size_t, QLabel*>> _preview;
    HintText* _sumHint = nullptr;
    HintText* _lastHint = nullptr;
    QPushButton* _sum = nullptr;
    QPushButton* _last = nullptr;
    QPushButton* _import = nullptr;
};

} // namespace tavlo
