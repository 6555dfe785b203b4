#pragma once

#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

// The save dialog and the replace question of the running program, shown through the screen's
// host (tests answer them there). Once the screen is gone both yield "cancelled" without a dialog.
class WidgetTableSaveDialogs : public TableSaveDialogs {
public:
    explicit WidgetTableSaveDialogs(ControlContext ctx);

    // A save dialog "tableSaveDialog" filtered to the suffix, which it also appends to a bare
    // name; its own overwrite question is off.
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName, const QString& suffix) override;
    // The confirmation naming the file.
    QFuture<bool> confirmReplace(const QString& path) override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
