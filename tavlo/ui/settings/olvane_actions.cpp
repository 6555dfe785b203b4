// The settings page's data exchange with the ERP: the link line's read, the import with its undo
// copy, the undo of the last import and the export.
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
#include "tavlo/ui/settings/action_end.h"
#include "tavlo/ui/settings/olvane_import_dialog.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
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
    auto* dialog = new QFileDialog(ctx.screen);
    dialog->setObjectName(QStringLiteral("olvaneOpenDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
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

// Calls `then` once the page's busy run has ended, on a later turn of the event loop than the
// run's end: what the run's end redraws and the dialog that follows are two short pauses of the
// UI thread, not one long one.
void whenIdle(QPointer<SettingsPage> page, std::function<void()> then)
{
    // A timer of 1 ms, not 0: a zero timer is a posted event, which the loop would run in the same
    // turn as the events posted before it.
    QTimer::singleShot(1, page, [page, then] {
        if (!page)
            return;
        if (page->busy())
            whenIdle(page, then);
        else
            then();
    });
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

void SettingsPage::_readLink()
{
    // "Not linked" until the link of the database now in use has been read.
    _link.reset();
    _rereadAll();
    fetch(OlvaneLink::read(db()), [this](const std::optional<OlvaneLink>& link) {
        _link = link;
        _rereadAll();
    });
}

void SettingsPage::_runThen(const std::function<QFuture<void>()>& action, std::function<void()> then)
{
    QFuture<void> started;
    run([&started, &action] {
        started = action();
        return started;
    });
    if (!started.isValid())
        return;
    QPointer<SettingsPage> self(this);
    // The busy runner shows a failure; only a success goes on, once the page is usable again.
    step(
        started, [self, then] { whenIdle(self, then); }, [](const std::exception_ptr&) { return true; });
}

void SettingsPage::importOlvane()
{
    if (_busy)
        return;
    const bool english = l().isEnglish();
    step(
        pickOlvaneFile(control()),
        [this, english](const std::optional<QString>& path) {
            if (!path || !isVisible() || _busy)
                return;
            const QString file = *path;
            auto found = std::make_shared<std::shared_ptr<OlvaneImportPlan>>();
            // Reading, unpacking and decoding a whole year of data: off the UI thread.
            _runThen(
                [this, file, english, found] {
                    const ActionEnd end;
                    step(
                        runFileJob([file] { return readOlvaneFile(file); }),
                        [this, english, found, end](const std::shared_ptr<const Json>& data) {
                            step(
                                OlvaneImport::plan(db(), data),
                                [this, english, found, end](const OlvaneImportPlan& plan) {
                                    if (plan.block == OlvaneImportBlock::otherLink) {
                                        const QString title
                                            = plan.oldLink ? plan.oldLink->title() : QString();
                                        ContextX::snack(this,
                                            olvaneSay(UiTexts::olvaneBlockOtherLink, english, { title }));
                                    } else if (plan.block == OlvaneImportBlock::notEmpty) {
                                        ContextX::snack(
                                            this, olvaneSay(UiTexts::olvaneBlockNotEmpty, english));
                                    } else {
                                        *found = std::make_shared<OlvaneImportPlan>(plan);
                                    }
                                    end.finish();
                                },
                                end.failure());
                        },
                        [this, english, end](const std::exception_ptr& error) {
                            if (const std::optional<QString> refusal = olvaneRefusal(error, english)) {
                                Diag::log(QStringLiteral("olvane"),
                                    QStringLiteral("import refused: ") + errorMessage(error));
                                ContextX::snack(this, *refusal);
                                end.finish();
                                return true;
                            }
                            return end.failure()(error);
                        });
                    return end.future();
                },
                [this, found] {
                    std::shared_ptr<OlvaneImportPlan> plan = std::move(*found);
                    if (!plan || !isVisible())
                        return;
                    step(
                        OlvaneImportDialog::ask(control(), *plan),
                        [this, plan](bool yes) {
                            if (!yes)
                                return;
                            // Once the closed question is off the screen.
                            whenIdle(this, [this, plan] {
                                if (isVisible())
                                    _applyOlvane(plan);
                            });
                        },
                        [](const std::exception_ptr&) {});
                });
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::_applyOlvane(std::shared_ptr<OlvaneImportPlan> plan)
{
    const bool english = l().isEnglish();
    run([this, plan, english] {
        const ActionEnd end;
        const QString copy = QDir(db::AppDirs::supportDir()).filePath(UndoRestore::importFileName());
        // The copy about to be replaced can no longer be undone to.
        if (settings().importUndoPath() == copy)
            settings().setImportUndoPath(QString());
        const auto removeThenImport = [this, plan, english, end, copy] {
            step(
                runFileJob([copy] {
                    if (QFileInfo::exists(copy) && !QFile::remove(copy))
                        throw FileSystemError(
                            QStringLiteral("remove"), copy, QStringLiteral("cannot be deleted"));
                }),
                [this, plan, english, end, copy] {
                    step(
                        db().backupTo(copy),
                        [this, plan, english, end, copy] {
                            // Recorded before the import runs: a failed import stays undoable.
                            Settings& s = settings();
                            s.setImportUndoPath(copy);
                            s.setImportUndoShop(s.shopName());
                            // The section's new undo button is laid out and painted on a turn
                            // of its own, before the import starts.
                            step(
                                olvaneNextTurn(this),
                                [this, plan, english, end] {
                                    step(
                                        OlvaneImport::apply(db(), settings(), std::move(*plan)),
                                        [this, english, end](const OlvaneImportResult& result) {
                                            step(
                                                Money::syncSymbol(db(), settings()),
                                                [this, english, end, result] {
                                                    raiseDataGen();
                                                    ContextX::snack(this,
                                                        olvaneSay(DataExchangeTexts::imported, english,
                                                            { QString::number(
                                                                  result.itemsNew + result.itemsUpdated),
                                                                QString::number(result.partiesNew
                                                                    + result.partiesUpdated) }));
                                                    end.finish();
                                                },
                                                end.failure());
                                        },
                                        end.failure());
                                },
                                end.failure());
                        },
                        end.failure());
                },
                end.failure());
        };
        step(olvaneNextTurn(this), removeThenImport, end.failure());
        return end.future();
    });
}

void SettingsPage::undoOlvaneImport()
{
    if (_busy)
        return;
    const bool english = l().isEnglish();
    const QString path = settings().importUndoPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // A copy deleted outside the program: nothing to offer, nothing to say.
        if (!path.isEmpty())
            settings().setImportUndoPath(QString());
        _rereadAll();
        return;
    }
    step(
        confirm(
            control(), olvaneSay(UiTexts::olvaneUndoWarning, english), QStringLiteral("olvaneUndoWarning")),
        [this, english](bool yes) {
            if (!yes || !isVisible() || _busy)
                return;
            // A page without the shell above it never replaces a file that is open.
            const auto [close, reopen] = swapSteps();
            if (!close || !reopen)
                return;
            run([this, close, reopen, english] {
                const ActionEnd end;
                step(
                    UndoRestore::undoImport(settings(), close, reopen),
                    [this, english, end] {
                        raiseDataGen();
                        ContextX::snack(this, olvaneSay(DataExchangeTexts::undone, english));
                        end.finish();
                    },
                    end.failure());
                return end.future();
            });
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::exportOlvane()
{
    if (_busy)
        return;
    run([this] {
        const ActionEnd end;
        std::shared_ptr<TableSaveDialogs> dialogs
            = _seams.saveDialogs ? _seams.saveDialogs : std::make_shared<WidgetTableSaveDialogs>(control());
        // Nothing is said afterwards: the file is where the user chose.
        step(
            ExportService(db(), settings()).exportAndShare(dialogs),
            [end](const std::optional<QString>&) { end.finish(); }, end.failure());
        return end.future();
    });
}

} // namespace tavlo
