/*
 * Starts a backup, a restore or a data repair, and disables its three buttons while the frame is
 * busy. A backup is busy from its start, file dialogs included. A restore first picks a file and
 * asks for consent in an ordinary flow, and becomes busy only for the replacement itself. The
 * repair hands over to its own page. Restore and repair take a close and a reopen step from the
 * frame for swapping the database file, and raise the frame's data generation after a swap.
 */
#include "tavlo/ui/settings/backup_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/backup_dialogs.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/routes/shell_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t backupGlyph = 0xE864; // backup
constexpr char32_t restoreGlyph = 0xE8B3; // restore
constexpr char32_t repairGlyph = 0xE869; // build
} // namespace

BackupSection::BackupSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("backup"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.backup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = settingsHint(QStringLiteral("set.backupHint"));
    column->addWidget(_hint);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _backup = settingsButton(QStringLiteral("set.backupNow"), QStringLiteral("filled"), backupGlyph);
    _restore = settingsButton(QStringLiteral("set.restore"), QStringLiteral("outlined"), restoreGlyph);
    for (QPushButton* button : { _backup, _restore }) {
        // The Ignored policy leaves the width of the label out of the layout, so the equal stretch
        // gives both buttons the same width however long their translated texts are.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    column->addSpacing(8);
    _repair = settingsButton(QStringLiteral("settingsRepair"), QStringLiteral("text"), repairGlyph);
    column->addWidget(_repair, 0, Qt::AlignLeading);

    connect(_backup, &QPushButton::clicked, this, [this] { backupNow(); });
    connect(_restore, &QPushButton::clicked, this, [this] { restore(); });
    connect(_repair, &QPushButton::clicked, this, [this] { repair(); });
}

QVariant BackupSection::read(const Settings& settings) const
{
    // The busy state is listed beside the language because render also enables or disables the
    // buttons by it.
    return QVariantList { settings.locale(), frameBusy() };
}

void BackupSection::render(const Settings&)
{
    const L& texts = l();
    _hint->setText(texts.backupHint());
    _backup->setText(texts.backupNow());
    _restore->setText(texts.restore());
    _repair->setText(texts.repairData());
    const bool idle = !(frameBusy());
    for (QPushButton* button : { _backup, _restore, _repair })
        button->setEnabled(idle);
}

std::shared_ptr<BackupDialogs> BackupSection::_backupFiles()
{
    // Dialogs supplied by the frame go before the file dialogs made here. The frame is used
    // unchecked, so callers test frame() first, as backupNow and restore do.
    const std::shared_ptr<BackupDialogs> given = frame()->seams().backupDialogs;
    return given ? given : backupFileDialogs(control());
}

void BackupSection::backupNow()
{
    // The buttons are disabled while the frame is busy, but the method is also open to direct
    // calls, so it checks for itself.
    if (!frame() || frameBusy())
        return;
    const QString refused = SettingsTexts::backupTargetInUse.of(l());
    const QString title = l().backup();
    runBusy([this, refused, title] {
        // The dialogs stay until the copy has answered.
        std::shared_ptr<BackupDialogs> files = _backupFiles();
        return busyFlow()
            .then([this, files, refused, title] {
                // The handler answers true for a failure it has dealt with and false for one it
                // has not. Only BackupTargetError counts as dealt with, and it ends in a short
                // message to the user; the type of an exception_ptr can be told only by throwing
                // it again and catching it.
                return refusedQuietly(
                    BackupService(&db()).backupAndShare(settings().shopName(), *files, title),
                    [this, refused](const std::exception_ptr& error) {
                        try {
                            std::rethrow_exception(error);
                        } catch (const BackupTargetError&) {
                            // No fault of the program: the user is told where not to save.
                            ContextX::snack(this, refused);
                            return true;
                        } catch (...) {
                        }
                        return false;
                    });
            })
            .start();
    });
}

void BackupSection::restore()
{
    if (!frame() || frameBusy())
        return;
    const L& texts = l();
    const QString ask = SettingsTexts::restoreAsk.of(texts);
    const QString restored = SettingsTexts::restored.of(texts);
    std::shared_ptr<BackupDialogs> files = _backupFiles();
    // The confirmation answers only yes or no, so the chosen path would be lost after it. This
    // shared string carries the path from the question to the step that restores.
    auto source = std::make_shared<QString>();
    flow()
        .then([files] { return BackupService::pickBackupFile(*files); })
        .onlyIf([this](const std::optional<QString>& path) { return path && frameShown(); })
        .ask([this, ask, source](const std::optional<QString>& path) {
            *source = *path;
            return confirm(control(), ask, {}, l().restore());
        })
        .onlyIf([this] { return frameShown() && !frameBusy(); })
        .then([this, source, restored] {
            // This step is reached only if the user agreed and the frame is still shown and idle.
            // The check is made again after the question because another action may have started
            // while it was open.
            const auto [close, reopen] = frame()->swapSteps();
            const QString from = *source;
            runBusy([this, from, close, reopen, restored] {
                // The whole file is checked before the database closes; the current file is kept
                // aside; the ERP-import path is emptied and the delete and repair points dropped,
                // all by the restore itself.
                return busyFlow()
                    .then([this, from, close, reopen] {
                        return DataRepair::restoreFromFile(from, &settings(), close, reopen);
                    })
                    .then([this, restored] {
                        // Runs only after restoreFromFile has succeeded, so a failed restore
                        // neither raises the data generation nor reports success.
                        frame()->raiseDataGen();
                        ContextX::snack(this, restored);
                    })
                    .start();
            });
        })
        .start();
}

void BackupSection::repair()
{
    if (!frame() || frameBusy())
        return;
    // Both steps are copied into the flow's capture, since this method returns while the repair
    // page may still be open. The flow is an ordinary one, not wrapped in runBusy as the backup
    // is.
    const auto [close, reopen] = frame()->swapSteps();
    flow()
        .then([this, close, reopen] { return openDataRepair(control(), &settings(), &db(), close, reopen); })
        .then([this](bool swapped) {
            // The answer tells whether the database was swapped. Without a swap the data
            // generation stays as it is.
            if (swapped && frameShown())
                frame()->raiseDataGen();
        })
        .start();
}

} // namespace tavlo
