#include "tavlo/ui/controls/file_dialog_answer.h"

#include "tavlo/ui/controls/lang_text.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QFileDialog* newFileDialog(const ControlContext& ctx, const QString& name, QFileDialog::AcceptMode accept,
    QFileDialog::FileMode files)
{
    auto* dialog = new QFileDialog(ctx.screen);
    dialog->setObjectName(name);
    dialog->setAcceptMode(accept);
    dialog->setFileMode(files);
    dialog->setDirectory(fileDialogFolder(ctx.screen, name));
    // The toolkit's Arabic caption is a cut form of the word.
    dialog->setLabelText(QFileDialog::Reject, inLang(ctx.l, "Cancel", "إلغاء"));
    QPointer<QWidget> screen = ctx.screen;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, screen, name](int code) {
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
