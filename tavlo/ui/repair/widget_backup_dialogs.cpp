/*
 * Asks the user where to save or open a backup file: each method builds a file dialog for its
 * direction and hands it to the screen's host, whose future brings the chosen path.
 */
#include "tavlo/ui/repair/widget_backup_dialogs.h"

#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>

namespace tavlo {

WidgetBackupDialogs::WidgetBackupDialogs(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<std::optional<QString>> WidgetBackupDialogs::chooseSavePath(
    const QString& title, const QString& suggestedName)
{
    // The host is dereferenced below, so it is checked together with the screen; a caller gets an
    // already finished future rather than one that never ends.
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("backupSaveDialog"), QFileDialog::AcceptSave, QFileDialog::AnyFile);
    dialog->setWindowTitle(title);
    dialog->setNameFilter(QStringLiteral("SQLite (*.sqlite)"));
    // Added when the typed name has no suffix: "shop" becomes "shop.sqlite".
    dialog->setDefaultSuffix(QStringLiteral("sqlite"));
    dialog->selectFile(suggestedName);
    return runFileDialog(*_ctx.host, dialog);
}

QFuture<std::optional<QString>> WidgetBackupDialogs::chooseOpenPath()
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("backupOpenDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    return runFileDialog(*_ctx.host, dialog);
}

} // namespace tavlo
