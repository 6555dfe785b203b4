#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QFuture>

class QLabel;
class QPushButton;

namespace tavlo {

class L;
struct OlvaneImportPlan;

// The question before an ERP import: first import or catalogue refresh, from which source, what
// happens to the shop's data, the plan's counts, and that a copy comes first. Accepted by Import.
// Keeps none of the plan (its file data is large): only the texts it shows.
class OlvaneImportDialog : public QDialog {
    Q_OBJECT
public:
    OlvaneImportDialog(const L& l, const OlvaneImportPlan& plan, QWidget* parent = nullptr);

    // Shows the dialog through the screen's host; true only for Import (false when cancelled,
    // dismissed or its screen went away).
    static QFuture<bool> ask(const ControlContext& ctx, const OlvaneImportPlan& plan);

    // The three count lines of the plan.
    static QString countsText(const L& l, const OlvaneImportPlan& plan);

    QLabel* fromLine() const { return _from; }
    QLabel* countsLine() const { return _counts; }
    QPushButton* importButton() const { return _import; }

private:
    QLabel* _from;
    QLabel* _counts;
    QPushButton* _import;
};

} // namespace tavlo
