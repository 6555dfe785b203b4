#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>

namespace tavlo {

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
