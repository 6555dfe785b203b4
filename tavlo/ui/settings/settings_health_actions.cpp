// The settings page's data-health actions: the backup folder, "Back up now", the restore of a
// picked file, the repair dialog, the log export, the bulk delete's gate and the sample data.
#include "tavlo/ui/settings/settings_page.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/backup_dialogs.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/sample_data.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/edit_dialog_parts.h"
#include "tavlo/ui/controls/save_diag_log.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/settings/backup_folder_section.h"
#include "tavlo/ui/settings/backup_section.h"
#include "tavlo/ui/settings/delete_section.h"
#include "tavlo/ui/settings/diagnostics_section.h"
#include "tavlo/ui/settings/folder_picker.h"
#include "tavlo/ui/settings/maintenance_section.h"
#include "tavlo/ui/settings/sample_data_section.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {

// The end of one busy action: finished by its last step, or failed with the step's error.
std::shared_ptr<QPromise<void>> startedEnd()
{
    auto end = std::make_shared<QPromise<void>>();
    end->start();
    return end;
}

auto failsInto(const std::shared_ptr<QPromise<void>>& end)
{
    // The failure reaches the busy runner through the future, which shows it: not routed twice.
    return [end](const std::exception_ptr& error) {
        if (error)
            end->setException(error);
        end->finish();
        return true;
    };
}

// A dialog the user closed or whose screen went: nothing failed.
void nothing(const std::exception_ptr&) { }

// "Delete transactions" without an admin password: whether the user will set one now.
QFuture<bool> askSetAdmin(const ControlContext& ctx)
{
    if (!ctx.shown() || !ctx.host)
        return QtFuture::makeReadyFuture(false);
    const L& texts = *ctx.l;
    auto* dialog = new QDialog(ctx.screen);
    QVBoxLayout* column = startEditDialog(
        dialog, QStringLiteral("deleteGateDialog"), texts.isEnglish(), texts.deleteTransactions());
    column->addWidget(new ShortBody(ctx.l, SettingsTexts::deleteNeedsAdmin.of(texts)));
    auto* box = new QDialogButtonBox(dialog);
    addDialogButton(box, QStringLiteral("cancelButton"), SettingsTexts::cancel.of(texts),
        QDialogButtonBox::RejectRole, QStringLiteral("text"));
    QPushButton* set = addDialogButton(box, QStringLiteral("okButton"), SettingsTexts::setAdmin.of(texts),
        QDialogButtonBox::AcceptRole, QStringLiteral("filled"));
    set->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(box);
    return runDialog<bool>(
        *ctx.host, dialog, [](int code) { return code == QDialog::Accepted; }, false);
}

} // namespace

QWidget* SettingsPage::_healthBody(const QString& key)
{
    if (key == QLatin1String("backupFolder"))
        return new BackupFolderSection(this);
    if (key == QLatin1String("backup"))
        return new BackupSection(this);
    if (key == QLatin1String("maintenance"))
        return new MaintenanceSection(this);
    if (key == QLatin1String("diagnostics"))
        return new DiagnosticsSection(this);
    if (key == QLatin1String("deleteItems"))
        return new DeleteSection(this);
    if (key == QLatin1String("sampleData"))
        return new SampleDataSection(this);
    return nullptr;
}

std::pair<SettingsPage::Step, SettingsPage::Step> SettingsPage::swapSteps()
{
    if (closeStep && reopenStep)
        return { closeStep, reopenStep };
    // The shell closes the file and reopens it for every screen once it is swapped.
    QPointer<TavloApp> root(TavloApp::of(this, false));
    if (!root)
        return {};
    return { [root] { return root ? root->closeDatabase() : QtFuture::makeReadyFuture(); },
        [root] { return root ? root->reopenDatabase() : QtFuture::makeReadyFuture(); } };
}

std::shared_ptr<BackupDialogs> SettingsPage::_backupFiles()
{
    return _seams.backupDialogs ? _seams.backupDialogs : backupFileDialogs(control());
}

void SettingsPage::chooseBackupFolder()
{
    std::shared_ptr<FolderPicker> picker
        = _seams.folderPicker ? _seams.folderPicker : std::make_shared<WidgetFolderPicker>(control());
    step(
        picker->chooseFolder(l().backupFolder()),
        [this, picker](const std::optional<QString>& folder) {
            if (!folder || folder->isEmpty() || !isVisible())
                return;
            // A folder that cannot be written is taken: the device check and the backup say so.
            settings().setBackupDir(*folder);
        },
        nothing);
}

void SettingsPage::clearBackupFolder()
{
    settings().setBackupDir(QString());
}

void SettingsPage::backupNow()
{
    if (_busy)
        return;
    const QString refused = SettingsTexts::backupTargetInUse.of(l());
    const QString title = l().backup();
    QPointer<SettingsPage> self(this);
    run([this, self, refused, title] {
        std::shared_ptr<BackupDialogs> files = _backupFiles();
        auto end = startedEnd();
        step(
            BackupService(&db()).backupAndShare(settings().shopName(), *files, title),
            // The dialogs stay until the copy has answered.
            [end, files](const std::optional<QString>&) { end->finish(); },
            [self, end, refused](const std::exception_ptr& error) {
                try {
                    if (error)
                        std::rethrow_exception(error);
                } catch (const BackupTargetError&) {
                    // No fault of the program: the user is told where not to save.
                    ContextX::snack(self, refused);
                    end->finish();
                    return true;
                } catch (...) {
                }
                return failsInto(end)(error);
            });
        return end->future();
    });
}

void SettingsPage::_restore()
{
    if (_busy)
        return;
    const L& texts = l();
    const QString ask = SettingsTexts::restoreAsk.of(texts);
    const QString restored = SettingsTexts::restored.of(texts);
    std::shared_ptr<BackupDialogs> files = _backupFiles();
    step(
        BackupService::pickBackupFile(*files),
        [this, files, ask, restored](const std::optional<QString>& path) {
            if (!path || !isVisible())
                return;
            step(
                confirm(control(), ask),
                [this, source = *path, restored](bool ok) {
                    if (!ok || !isVisible() || _busy)
                        return;
                    const auto [close, reopen] = swapSteps();
                    QPointer<SettingsPage> self(this);
                    run([this, self, source, close, reopen, restored] {
                        auto end = startedEnd();
                        // The whole file is checked before the database closes; the current file
                        // is kept aside; the ERP-import path is emptied and the delete and repair
                        // points dropped, all by the restore itself.
                        step(
                            DataRepair::restoreFromFile(source, &settings(), close, reopen),
                            [self, end, restored] {
                                self->raiseDataGen();
                                ContextX::snack(self, restored);
                                end->finish();
                            },
                            failsInto(end));
                        return end->future();
                    });
                },
                nothing);
        },
        nothing);
}

void SettingsPage::_repair()
{
    if (_busy)
        return;
    const auto [close, reopen] = swapSteps();
    step(
        openDataRepair(control(), &settings(), &db(), close, reopen),
        [this](bool swapped) {
            if (swapped && isVisible())
                raiseDataGen();
        },
        nothing);
}

void SettingsPage::_exportLog()
{
    if (_busy)
        return;
    const QString saved = SettingsTexts::logSaved.of(l());
    run([this, saved] {
        std::shared_ptr<TableSaveDialogs> dialogs
            = _seams.saveDialogs ? _seams.saveDialogs : std::make_shared<WidgetTableSaveDialogs>(control());
        // A failed write reaches the busy runner through the future, which shows it.
        return saveDiagLog(this, dialogs, QString(), saved);
    });
}

void SettingsPage::_deleteTransactions()
{
    if (_busy)
        return;
    QPointer<SettingsPage> self(this);
    const auto openPage = [self] {
        if (!self || !self->isVisible())
            return;
        // Whatever the page deleted or undid, the sections read the database anew.
        self->step(
            openDeleteTransactions(self),
            [self] {
                if (self)
                    self->raiseDataGen();
            },
            nothing);
    };
    if (settings().hasAdmin()) {
        step(
            SettingsLock::askAdmin(this),
            [openPage](bool right) {
                if (right)
                    openPage();
            },
            nothing);
        return;
    }
    step(
        askSetAdmin(control()),
        [this, openPage](bool setNow) {
            if (!setNow || !isVisible())
                return;
            step(
                SettingsLock::setAdmin(this),
                [this, openPage](bool set) {
                    if (!set)
                        return;
                    // The first admin password opens every locked section of this page.
                    _setLevel(LockLevel::admin);
                    openPage();
                },
                nothing);
        },
        nothing);
}

void SettingsPage::loadSampleData()
{
    if (_busy)
        return;
    // The database and the settings belong to the access scope, which outlives the load.
    run([this] { return SampleData::loadOnce(db(), settings()); });
}

} // namespace tavlo
