#pragma once

#include "tavlo/services/backup_dialogs.h"
#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

// The backup file dialogs of the running program, shown through the screen's host (tests answer
// them there). Once the screen is gone both yield none without a dialog.
class WidgetBackupDialogs : public BackupDialogs {
public:
    explicit WidgetBackupDialogs(ControlContext ctx);

    // "backupSaveDialog".
    QFuture<std::optional<QString>> chooseSavePath(
        const QString& title, const QString& suggestedName) override;
    // "backupOpenDialog", any file.
    QFuture<std::optional<QString>> chooseOpenPath() override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
