/*
 * Puts up a multi-select open dialog on the screen's host and turns its result into a future of
 * file paths. A cancelled dialog and a missing screen both give an empty list, so callers treat
 * them alike.
 */
#include "tavlo/ui/controls/widget_picture_files_dialog.h"

#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>

namespace tavlo {

WidgetPictureFilesDialog::WidgetPictureFilesDialog(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<QStringList> WidgetPictureFilesDialog::openPictures(
    const QString& filterName, const QStringList& patterns)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(QStringList());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("pictureFilesDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
    // Qt expects the patterns in brackets, separated by spaces: "Pictures" with *.png and *.jpg
    // becomes "Pictures (*.png *.jpg)".
    dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(filterName, patterns.join(u' ')));
    return runDialog<QStringList>(
        *_ctx.host, dialog,
        [dialog](int code) { return code == QDialog::Accepted ? dialog->selectedFiles() : QStringList(); },
        QStringList());
}

} // namespace tavlo
