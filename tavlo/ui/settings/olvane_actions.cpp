// The ERP section's actions: the import with its undo copy, the undo of the last import and the
// export.
#include "tavlo/core/ui_texts.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/l10n/data_exchange_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text_kind.h"
#include "tavlo/services/export_service.h"
#include "tavlo/services/file_job.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/money.h"
#include "tavlo/services/olvane_import.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/tavlo_file.h"
#include "tavlo/services/undo_restore.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/file_dialog_answer.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace tavlo {

namespace {

using Json = OlvaneImport::Json;

// A text in the language the action started in.
QString olvaneSay(const UiText& text, bool english, const QStringList& args = {})
{
    return fillArgs(english ? text.en : text.ar, args);
}

// The open dialog "olvaneOpenDialog" for one file of any type, through the screen's host.
QFuture<std::optional<QString>> pickOlvaneFile(const ControlContext& ctx)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    auto* dialog = newFileDialog(
        ctx, QStringLiteral("olvaneOpenDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    return runFileDialog(*ctx.host, dialog);
}

// The decoded file of `path`, on the calling (background) thread. A file beyond the exchange
// limits is refused before it is read. The tree of a big file takes a noticeable time to free,
// so whoever lets go of it last, the freeing runs on a thread of its own.
std::shared_ptr<const Json> readOlvaneFile(const QString& path)
{
    const ExchangeLimits limits;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("read"), path, file.errorString());
    if (file.size() > limits.fileBytes)
        throw KindedError(ErrorKind::format, TavloFile::tooLarge);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("read"), path, file.errorString());
    auto* tree = new Json(OlvaneImport::parse(bytes, limits));
    return std::shared_ptr<const Json>(tree, [](const Json* json) { runFileJob([json] { delete json; }); });
}

// The message for a file that is no ERP exchange file; none for failures of any other kind.
std::optional<QString> olvaneRefusal(const std::exception_ptr& error, bool english)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const KindedError& e) {
        if (e.kind() != ErrorKind::format)
            return std::nullopt;
        const QString& why = e.message();
        if (why == OlvaneImport::ownExport)
            return olvaneSay(UiTexts::olvaneErrTavlo, english);
        if (why == OlvaneImport::version)
            return olvaneSay(DataExchangeTexts::errVersion, english);
        if (why == OlvaneImport::notOlvane || why == TavloFile::notTavloFile)
            return olvaneSay(DataExchangeTexts::errNotOlvane, english);
        return olvaneSay(DataExchangeTexts::errDamaged, english);
    } catch (...) {
    }
    return std::nullopt;
}

// Finishes on a later turn of the event loop than the one that asked: the busy page's repaint
// goes first, and the answer of a quick first step does not fall into the same turn as it.
QFuture<void> olvaneNextTurn(QObject* context)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(1, context, [promise] { promise->finish(); });
    return promise->future();
}

} // namespace

struct OlvaneSection::ImportState {
    bool english = false;
    // The plan the user is asked about: none once the file was refused.
    std::shared_ptr<OlvaneImportPlan> plan;
};

void OlvaneSection::importOlvane()
{
    if (!frame() || frameBusy())
        return;
    auto state = std::make_shared<ImportState>();
    state->english = l().isEnglish();
    flow()
        .then([this] { return pickOlvaneFile(control()); })
        .onlyIf([this](const std::optional<QString>& path) { return path && frameShown() && !frameBusy(); })
        // Reading, unpacking and decoding a whole year of data: off the UI thread.
        .then([this, state](const std::optional<QString>& path) {
            const QString file = *path;
            return awaitBusy([this, state, file] { return _planOlvane(file, state); });
        })
        .then([this] { return frameIdle(); })
        .onlyIf([this, state] { return state->plan && frameShown(); })
        .ask([this, state] { return OlvaneImportDialog::ask(control(), *state->plan); })
        // Once the closed question is off the screen.
        .then([this] { return frameIdle(); })
        .onlyIf([this] { return frameShown(); })
        .then([this, state] { _applyOlvane(state->plan, state->english); })
        .start();
}

QFuture<void> OlvaneSection::_planOlvane(const QString& file, std::shared_ptr<ImportState> state)
{
    const bool english = state->english;
    return busyFlow()
        .then([this, file, english] {
            return refusedQuietly(runFileJob([file] { return readOlvaneFile(file); }),
                [this, english](const std::exception_ptr& error) {
                    const std::optional<QString> refusal = olvaneRefusal(error, english);
                    if (!refusal)
                        return false;
                    Diag::log(
                        QStringLiteral("olvane"), QStringLiteral("import refused: ") + errorMessage(error));
                    ContextX::snack(this, *refusal);
                    return true;
                });
        })
        .then([this](const std::shared_ptr<const Json>& data) { return OlvaneImport::plan(db(), data); })
        .then([this, state](const OlvaneImportPlan& plan) {
            if (plan.block == OlvaneImportBlock::otherLink) {
                const QString title = plan.oldLink ? plan.oldLink->title() : QString();
                ContextX::snack(this, olvaneSay(UiTexts::olvaneBlockOtherLink, state->english, { title }));
            } else if (plan.block == OlvaneImportBlock::notEmpty) {
                ContextX::snack(this, olvaneSay(UiTexts::olvaneBlockNotEmpty, state->english));
            } else {
                state->plan = std::make_shared<OlvaneImportPlan>(plan);
            }
        })
        .start();
}

void OlvaneSection::_applyOlvane(std::shared_ptr<OlvaneImportPlan> plan, bool english)
{
    runBusy([this, plan, english] {
        const QString copy = QDir(db::AppDirs::supportDir()).filePath(UndoRestore::importFileName());
        // The copy about to be replaced can no longer be undone to.
        if (settings().importUndoPath() == copy)
            settings().setImportUndoPath(QString());
        auto result = std::make_shared<OlvaneImportResult>();
        return busyFlow()
            .then([this] { return olvaneNextTurn(this); })
            .then([copy] {
                return runFileJob([copy] {
                    if (QFileInfo::exists(copy) && !QFile::remove(copy))
                        throw FileSystemError(
                            QStringLiteral("remove"), copy, QStringLiteral("cannot be deleted"));
                });
            })
            .then([this, copy] { return db().backupTo(copy); })
            .then([this, copy] {
                // Recorded before the import runs: a failed import stays undoable.
                Settings& s = settings();
                s.setImportUndoPath(copy);
                s.setImportUndoShop(s.shopName());
            })
            // The section's new undo button is laid out and painted on a turn of its own, before
            // the import starts.
            .then([this] { return olvaneNextTurn(this); })
            .then([this, plan] { return OlvaneImport::apply(db(), settings(), std::move(*plan)); })
            .then([this, result](const OlvaneImportResult& done) {
                *result = done;
                return Money::syncSymbol(db(), settings());
            })
            .then([this, english, result] {
                frame()->raiseDataGen();
                ContextX::snack(this,
                    olvaneSay(DataExchangeTexts::imported, english,
                        { QString::number(result->itemsNew + result->itemsUpdated),
                            QString::number(result->partiesNew + result->partiesUpdated) }));
            })
            .start();
    });
}

void OlvaneSection::undoOlvaneImport()
{
    if (!frame() || frameBusy())
        return;
    const bool english = l().isEnglish();
    const QString path = settings().importUndoPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // A copy deleted outside the program: nothing to offer, nothing to say.
        if (!path.isEmpty())
            settings().setImportUndoPath(QString());
        reread();
        return;
    }
    flow()
        .ask([this, english] {
            return confirm(control(), olvaneSay(UiTexts::olvaneUndoWarning, english),
                QStringLiteral("olvaneUndoWarning"), l().olvaneUndo());
        })
        .onlyIf([this] { return frameShown() && !frameBusy(); })
        .then([this, english] {
            // A page without the shell above it never replaces a file that is open.
            const auto [close, reopen] = frame()->swapSteps();
            if (!close || !reopen)
                return;
            runBusy([this, close, reopen, english] {
                return busyFlow()
                    .then(
                        [this, close, reopen] { return UndoRestore::undoImport(settings(), close, reopen); })
                    .then([this, english] {
                        frame()->raiseDataGen();
                        ContextX::snack(this, olvaneSay(DataExchangeTexts::undone, english));
                    })
                    .start();
            });
        })
        .start();
}

void OlvaneSection::exportOlvane()
{
    if (!frame() || frameBusy())
        return;
    runBusy([this] {
        const std::shared_ptr<TableSaveDialogs> given = frame()->seams().saveDialogs;
        std::shared_ptr<TableSaveDialogs> dialogs
            = given ? given : std::make_shared<WidgetTableSaveDialogs>(control());
        // Nothing is said afterwards: the file is where the user chose.
        return busyFlow()
            .then([this, dialogs] { return ExportService(db(), settings()).exportAndShare(dialogs); })
            .start();
    });
}

} // namespace tavlo
