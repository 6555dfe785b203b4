/*
 * Runs a directory-only file dialog on the screen's host and turns its end into an optional path.
 */
#include "tavlo/ui/settings/folder_picker.h"

#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>

namespace tavlo {

WidgetFolderPicker::WidgetFolderPicker(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<std::optional<QString>> WidgetFolderPicker::chooseFolder(const QString& title)
{
    // The empty answer is a ready future, so a caller continues just as after a cancel.
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("folderDialog"), QFileDialog::AcceptOpen, QFileDialog::Directory);
    dialog->setWindowTitle(title);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    return runDialog<std::optional<QString>>(
        *_ctx.host, dialog,
        [dialog](int code) -> std::optional<QString> {
            const QStringList chosen = dialog->selectedFiles();
            // An accepted dialog with no selection or a blank path also gives none, so a returned
            // path is never empty.
            if (code != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
                return std::nullopt;
            return chosen.first();
        },
        std::nullopt);
}

} // namespace tavlo
