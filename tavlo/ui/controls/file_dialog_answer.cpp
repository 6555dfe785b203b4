#include "tavlo/ui/controls/file_dialog_answer.h"

#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QStandardPaths>

#include <utility>

namespace tavlo {

QString fileDialogFolder(const QWidget* screen, const QString& name)
{
    if (const AppScope* scope = screen ? AppScope::find(screen) : nullptr) {
        const QString last = scope->lastFolder(name);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    // Not the program's working folder, which holds nothing of the user's.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

namespace {

// The file dialog that closed last. Qt's file dialog, as it is destroyed, writes its settings file
// with a sync to disk and stops its folder's watcher, which holds the UI thread for up to tens of
// milliseconds: just as the picked file's work starts. So it goes once the next file dialog is
// made (a moment the UI thread spends building a dialog anyway), or with its screen.
QPointer<QFileDialog>& closedFileDialog()
{
    static QPointer<QFileDialog> closed;
    return closed;
}

// Keeps `dialog` as the closed one, letting go of the one kept before.
void keepClosed(QFileDialog* dialog)
{
    // Hidden, it has no business following its folder: the picked file's work may write there.
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        model->setOption(QFileSystemModel::DontWatchForChanges);
    // Its name field's completion list is a window of its own, which hiding the dialog leaves open
    // to take the next click.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        if (completer->popup()->isVisible())
            completer->popup()->hide();
    }
    QPointer<QFileDialog>& closed = closedFileDialog();
    if (closed && closed != dialog)
        closed->deleteLater();
    closed = dialog;
}

} // namespace

QFileDialog* newFileDialog(const ControlContext& ctx, const QString& name, QFileDialog::AcceptMode accept,
    QFileDialog::FileMode files)
{
    // Later, not here: this may run while that dialog still answers its close.
    if (QFileDialog* closed = std::exchange(closedFileDialog(), nullptr))
        closed->deleteLater();
    auto* dialog = new QFileDialog(ctx.screen);
    keepClosedDialog(dialog);
    dialog->setObjectName(name);
    dialog->setAcceptMode(accept);
    dialog->setFileMode(files);
    dialog->setDirectory(fileDialogFolder(ctx.screen, name));
    // The toolkit's Arabic caption is a cut form of the word.
    dialog->setLabelText(QFileDialog::Reject, inLang(ctx.l, "Cancel", "إلغاء"));
    QPointer<QWidget> screen = ctx.screen;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, screen, name](int code) {
        keepClosed(dialog);
        const QStringList chosen = dialog->selectedFiles();
        AppScope* scope = screen ? AppScope::find(screen) : nullptr;
        if (code != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty() || !scope)
            return;
        const QFileInfo picked(chosen.first());
        scope->setLastFolder(name, picked.isDir() ? picked.absoluteFilePath() : picked.absolutePath());
    });
    return dialog;
}

QFuture<std::optional<QString>> runFileDialog(UiHost& host, QFileDialog* dialog)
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

} // namespace tavlo
