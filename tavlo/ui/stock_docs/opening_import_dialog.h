#pragma once

#include "tavlo/services/count_import_plan.h"

#include <QDialog>

#include <optional>

class QPushButton;

namespace tavlo {

class L;

// The summary of an opening stock file before its quantities fill the page: the rows read, the
// lines ready and the rows skipped with their reasons, and, when items repeat, the choice between
// adding their quantities and taking the last one (adding at the start). Closed with Import it
// gives the choice; Cancel gives nothing. Writes nothing.
class OpeningImportDialog : public QDialog {
    Q_OBJECT
public:
    // At most this many skipped rows are listed.
    static constexpr int shownIssues = 8;

    OpeningImportDialog(const L& l, const CountImportPlan& plan, QWidget* parent = nullptr);

    CountMerge merge() const { return _merge; }
    void setMerge(CountMerge merge);
    // The choice when closed with Import, else none.
    std::optional<CountMerge> answer() const;

    QPushButton* importButton() const { return _import; }

private:
    CountMerge _merge = CountMerge::sum;
    QPushButton* _sum = nullptr;
    QPushButton* _last = nullptr;
    QPushButton* _import = nullptr;
};

} // namespace tavlo
