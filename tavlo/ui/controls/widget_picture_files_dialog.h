#pragma once

#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/ui/controls/ui_host.h"

namespace tavlo {

// The open dialog "pictureFilesDialog" of the running program for several existing pictures,
// shown through the screen's host (tests answer it there). Once the screen is gone it yields no
// files without a dialog.
class WidgetPictureFilesDialog : public PictureFilesDialog {
public:
    explicit WidgetPictureFilesDialog(ControlContext ctx);

    QFuture<QStringList> openPictures(const QString& filterName, const QStringList& patterns) override;

private:
    ControlContext _ctx;
};

} // namespace tavlo
