#pragma once

#include "tavlo/services/sheet_file_dialog.h"
#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

// The open dialog "sheetFileDialog" of the running program for one existing .xlsx, .csv or .txt
// file, shown through the screen's host (tests answer it there). Once the screen is gone it
// yields none without a dialog.
class WidgetSheetFileDialog : public SheetFileDialog {
public:
    explicit WidgetSheetFileDialog(ControlContext ctx);

    QFuture<std::optional<QString>> openSheet(const QString& filterName) override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
