/*
 * Asks where to save a table and whether an existing file may be replaced, as two separate
 * futures. The split lets the caller work out the final name between the two calls.
 */
#include "tavlo/ui/controls/widget_table_save_dialogs.h"

#include "tavlo/l10n/grid_texts.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/file_dialog_answer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>

namespace tavlo {

WidgetTableSaveDialogs::WidgetTableSaveDialogs(ControlContext ctx)
    : _ctx(std::move(ctx))
{
}

QFuture<std::optional<QString>> WidgetTableSaveDialogs::chooseSavePath(
    const QString& title, const QString& suggestedName, const QString& suffix)
{
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        _ctx, QStringLiteral("tableSaveDialog"), QFileDialog::AcceptSave, QFileDialog::AnyFile);
    dialog->setWindowTitle(title);
    // The caller asks about the name it really writes, which may differ from the one typed.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    // The suffix "xlsx" gives the filter "XLSX (*.xlsx)", so it must come without a leading dot.
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix));
    dialog->setDefaultSuffix(suffix);
    dialog->selectFile(suggestedName);
    return runFileDialog(*_ctx.host, dialog);
}

QFuture<bool> WidgetTableSaveDialogs::confirmReplace(const QString& path)
{
    // With no screen to ask on the answer is no, so nothing gets replaced without a confirmation.
    if (!_ctx.shown() || !_ctx.host)
        return QtFuture::makeReadyFuture(false);
    const UiText& text = GridTexts::replaceFile;
    // Without a language object the question falls back to the Arabic text.
    const QStringView inForce = _ctx.l && _ctx.l->isEnglish() ? text.en : text.ar;
    return confirm(_ctx, fillArgs(inForce, { QFileInfo(path).fileName() }));
}

} // namespace tavlo
