/*
 * Puts up a single-file open dialog on the screen's host and turns its result into a future of an
 * optional path. No path means cancelled, nothing selected or no screen to show it on.
 */
#include "tavlo/ui/controls/widget_sheet_file_dialog.h"

#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>

namespace tavlo {

WidgetSheetFileDialog::WidgetSheetFileDialog(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<std::optional<QString>> WidgetSheetFileDialog::openSheet(const QString& filterName)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("sheetFileDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("%1 (*.xlsx *.csv *.txt)").arg(filterName));
    return runDialog<std::optional<QString>>(
        *_ctx.host, dialog,
        [dialog](int code) -> std::optional<QString> {
            // An accepted dialog with an empty selection counts as cancelled, which also keeps
            // first() from being called on an empty list.
            if (code != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                return std::nullopt;
            return dialog->selectedFiles().first();
        },
        std::nullopt);
}

} // namespace tavlo
