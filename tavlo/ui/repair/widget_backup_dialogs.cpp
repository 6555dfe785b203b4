#include "tavlo/ui/repair/widget_backup_dialogs.h"

#include <QFileDialog>

namespace tavlo {

namespace {

QFuture<std::optional<QString>> runBackupFileDialog(UiHost& host, QFileDialog* dialog)
{
    return runDialog<std::optional<QString>>(
        host, dialog,
        [dialog](int code) -> std::optional<QString> {
            const QStringList files = dialog->selectedFiles();
            if (code != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
                return std::nullopt;
            return files.first();
        },
        std::nullopt);
}

} // namespace

WidgetBackupDialogs::WidgetBackupDialogs(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<std::optional<QString>> WidgetBackupDialogs::chooseSavePath(
    const QString& title, const QString& suggestedName)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = new QFileDialog(_ctx.screen);
    dialog->setObjectName(QStringLiteral("backupSaveDialog"));
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("SQLite (*.sqlite)"));
    dialog->setDefaultSuffix(QStringLiteral("sqlite"));
    dialog->selectFile(suggestedName);
    return runBackupFileDialog(*_ctx.host, dialog);
}

QFuture<std::optional<QString>> WidgetBackupDialogs::chooseOpenPath()
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = new QFileDialog(_ctx.screen);
    dialog->setObjectName(QStringLiteral("backupOpenDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runBackupFileDialog(*_ctx.host, dialog);
}

} // namespace tavlo
