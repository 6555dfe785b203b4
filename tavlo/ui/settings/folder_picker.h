#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tavlo {

// The platform's folder chooser, behind an interface so that tests can answer it.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // A folder chooser with this title: the chosen folder's path, or none when cancelled.
    virtual QFuture<std::optional<QString>> chooseFolder(const QString& title) = 0;
};

// The folder chooser of the running program, "folderDialog", shown through the screen's host
// (tests answer it there). Once the screen is gone it yields none without a dialog.
class WidgetFolderPicker : public FolderPicker {
public:
    explicit WidgetFolderPicker(ControlContext ctx);

    QFuture<std::optional<QString>> chooseFolder(const QString& title) override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
