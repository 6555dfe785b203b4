#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/ledger_types.h"
#include "tavlo/db/stock/stock_types.h"
#include "tavlo/services/olvane_link.h"
#include "tavlo/services/win_printers.h"
#include "tavlo/ui/shell/settings_lock.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace tavlo {

class BackupDialogs;
class FileOps;
class FolderPicker;
class PictureFilesDialog;
class SettingsFieldTexts;
class SettingsTile;
class TableSaveDialogs;

// Where the sections' actions take their dialogs and files from; each unset one is the
// program's own.
struct SettingsSeams {
    using PrinterLister = std::function<QFuture<QList<InstalledPrinter>>()>;
    PrinterLister printerLister;
    std::shared_ptr<PictureFilesDialog> pictures;
    FileOps* logoFiles = nullptr;
    std::shared_ptr<TableSaveDialogs> saveDialogs;
    std::shared_ptr<FolderPicker> folderPicker;
    std::shared_ptr<BackupDialogs> backupDialogs;
};

// What a settings section needs of the page around it: the lock, the busy runner of the long
// actions and its failure route, and what the page keeps for all of its sections. The sections
// live inside the frame, so none outlives it. UI thread only.
class SettingsFrame {
public:
    static constexpr char32_t lockGlyph = 0xE897;
    using Step = std::function<QFuture<void>()>;

    // The page as a widget: the pages and dialogs of a section open from it.
    virtual QWidget* frameWidget() = 0;

    // ---- The lock.
    virtual LockLevel level() const = 0;
    // Whether the section or tile `key` shows locked now.
    virtual bool isLocked(const QString& key) const = 0;
    // Asks for the admin password; the right one opens the whole page. Answers whether it did.
    virtual QFuture<bool> unlock() = 0;
    // The first admin password was set here: the whole page opens.
    virtual void openAll() = 0;
    // A tile that opens a page: the lock icon while `key` is locked (a tap asks to unlock
    // first), else a chevron.
    virtual SettingsTile* listTile(const QString& key, const QString& objectName, char32_t icon,
        const QString& title, std::function<void(QWidget* from)> open)
        = 0;

    // ---- The busy runner.
    virtual bool busy() const = 0;
    // The progress bar shows and the long-action buttons are off until the action ends; a
    // failure takes the page's route. Afterwards the page reads the database again.
    virtual void runBusy(const std::function<QFuture<void>()>& action) = 0;
    // The page's failure route.
    virtual void fail(std::exception_ptr error) = 0;

    // ---- What the page keeps for its sections.
    // The database changed under the page (a restore, an import): every section reads it anew.
    virtual void raiseDataGen() = 0;
    // The close and reopen steps of a swap of the database file; none without the shell above.
    virtual std::pair<Step, Step> swapSteps() = 0;
    virtual const SettingsSeams& seams() const = 0;
    // The texts of the printing and tax fields, kept for the page's life.
    virtual SettingsFieldTexts& fieldTexts() = 0;
    // What the page read of the database; none while the first answer is on its way.
    virtual const std::optional<std::vector<db::Unit>>& units() const = 0;
    virtual const std::optional<std::vector<db::Store>>& stores() const = 0;
    virtual const std::optional<std::vector<db::PayMethod>>& deliveries() const = 0;
    virtual const std::optional<OlvaneLink>& olvaneLink() const = 0;
    // The serial ports of this computer, none until known; the first call lists them.
    virtual const std::optional<QStringList>& ports() = 0;
    // Lists them again, keeping the old list until the new one comes.
    virtual void refreshPorts() = 0;

protected:
    ~SettingsFrame() = default;
};

} // namespace tavlo
