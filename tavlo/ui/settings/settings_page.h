#pragma once

#include "tavlo/ui/page.h"
#include "tavlo/ui/settings/settings_field_texts.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/touch_keyboard_section.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QProgressBar;
class QScrollArea;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class BackupDialogs;
class FileOps;
class FolderPicker;
class FoldHost;
class FoldSection;
class L;
class PictureFilesDialog;
class Settings;
class SettingsTile;
class TableSaveDialogs;

// The settings page: one long scrolling page of 29 foldable sections, from which every setting
// of the shop is changed (each control stores its setting the moment it changes; there is no save
// button) and from which the master-data pages open.
//
// The access level comes from the entry check; at login level a section (or a list tile) is
// locked when an admin password exists and its key is in the locked set, and the admin section
// always is. Unlocking once with the admin password opens the whole page for the rest of its life,
// as does setting the first admin password here.
//
// The page is the sections' frame (SettingsFrame): each section holds its own actions and reaches
// the page only for the lock, the busy runner of the long actions and its failure route. The
// sections follow the settings they read themselves (a language, lock or level change reaches
// all of them at once); the page keeps what they share: the level, the busy state of the long
// actions, the units, stores and delivery methods and the ERP link of the database now in the
// access scope (read again whenever that object changes, and after every long action), the serial
// ports, the seams, and the texts of the printing fields. UI thread only.
class SettingsPage : public Page, public SettingsFrame {
    Q_OBJECT
public:
    using SettingsFrame::lockGlyph;

    explicit SettingsPage(LockLevel level, QWidget* parent = nullptr);
    ~SettingsPage() override;

    // The section keys in the page's order.
    static QStringList sectionKeys();
    // A section's heading in the language of `l`.
    static QString sectionTitle(const L& l, const QString& key);

    LockLevel level() const override { return _level; }
    bool busy() const override { return _busy; }
    quv::QuvAppBar* appBar() const { return _bar; }
    QProgressBar* progress() const { return _progress; }
    QScrollArea* scroll() const { return _scroll; }
    FoldSection* section(const QString& key) const { return _sections.value(key); }

    // Whether the section or tile `key` shows locked now.
    bool isLocked(const QString& key) const override;
    // Asks for the admin password; the right one opens the whole page. Answers whether it did.
    QFuture<bool> unlock() override;
    void openAll() override;
    // A tile that opens a page: the lock icon while `key` is locked (a tap asks to unlock first),
    // else a chevron.
    SettingsTile* listTile(const QString& key, const QString& objectName, char32_t icon, const QString& title,
        std::function<void(QWidget* from)> open) override;
    // As a tap on a tile of `key`.
    void openTile(const QString& key, const std::function<void(QWidget* from)>& open);

    // The busy runner of the long actions: the progress bar shows and the long-action buttons
    // are off until the action ends; a failure shows its sentence. Afterwards the page reads the
    // database again, which the action may have replaced.
    void run(const std::function<QFuture<void>()>& action);
    void runBusy(const std::function<QFuture<void>()>& action) override { run(action); }
    void fail(std::exception_ptr error) override { failed(error); }
    QWidget* frameWidget() override { return this; }

    // What the sections show of the database; none while the first answer is on its way.
    const std::optional<std::vector<db::Unit>>& units() const override { return _units; }
    const std::optional<std::vector<db::Store>>& stores() const override { return _stores; }
    const std::optional<std::vector<db::PayMethod>>& deliveries() const override { return _deliveries; }
    // How many times the page made its reads (a new database object or a long action).
    int readsMade() const { return _readsMade; }
    // The data generation: raised after a restore, repair, ERP import or its undo started here,
    // and on return from the bulk delete page, so the sections read the database anew.
    int dataGen() const { return _dataGen; }
    void raiseDataGen() override;

    // The texts of the printing and tax fields, kept for the page's life: the sections' fields
    // start from them and write every edit back, so a stored value clamped or replaced by its
    // fallback still shows what was typed.
    SettingsFieldTexts& fieldTexts() override { return _texts; }
    QString headerText(int n) const { return _texts.header(n); }
    void setHeaderText(int n, const QString& text) { _texts.setHeader(n, text); }
    QString footerText(int n) const { return _texts.footer(n); }
    void setFooterText(int n, const QString& text) { _texts.setFooter(n, text); }
    QString saleTaxText() const { return _texts.saleTax(); }
    void setSaleTaxText(const QString& text) { _texts.setSaleTax(text); }
    QString buyTaxText() const { return _texts.buyTax(); }
    void setBuyTaxText(const QString& text) { _texts.setBuyTax(text); }
    // side: "left", "right" or "top".
    QString marginText(const QString& side) const { return _texts.margin(side); }
    void setMarginText(const QString& side, const QString& text) { _texts.setMargin(side, text); }
    QString cutFeedText() const { return _texts.cutFeed(); }
    void setCutFeedText(const QString& text) { _texts.setCutFeed(text); }
    QString a4MarginText() const { return _texts.a4Margin(); }
    void setA4MarginText(const QString& text) { _texts.setA4Margin(text); }

    // How long the keyboard test waits before it asks the keyboard's state.
    static constexpr int keyboardTestMs = TouchKeyboardSection::keyboardTestMs;
    // The serial ports of this computer, none until known. The first call starts the listing,
    // which runs on the device worker (`listSerialPorts`); `refreshPorts` lists them again,
    // keeping the old list until the new one comes. Each answer makes the sections read again;
    // an answer overtaken by a newer listing, or coming after the page is gone, is dropped.
    const std::optional<QStringList>& ports() override;
    void refreshPorts() override;

    // Seams: where the printers, the picture, the logo's file calls and the ports come from.
    using PrinterLister = SettingsSeams::PrinterLister;
    void setPrinterLister(PrinterLister lister) { _seams.printerLister = std::move(lister); }
    void setPictureDialog(std::shared_ptr<PictureFilesDialog> dialog) { _seams.pictures = std::move(dialog); }
    void setLogoFiles(FileOps* files) { _seams.logoFiles = files; }
    // The port lister runs on the device worker, off the UI thread.
    using PortLister = std::function<QStringList()>;
    void setPortLister(PortLister lister) { _portLister = std::move(lister); }
    void setSaveDialogs(std::shared_ptr<TableSaveDialogs> dialogs)
    {
        _seams.saveDialogs = std::move(dialogs);
    }
    const SettingsSeams& seams() const override { return _seams; }

    // Seams: the folder chooser, the backup file dialogs, and the close and reopen steps of a
    // swap of the database file (the application root's when unset).
    void setFolderPicker(std::shared_ptr<FolderPicker> picker) { _seams.folderPicker = std::move(picker); }
    void setBackupDialogs(std::shared_ptr<BackupDialogs> dialogs)
    {
        _seams.backupDialogs = std::move(dialogs);
    }
    Step closeStep;
    Step reopenStep;
    std::pair<Step, Step> swapSteps() override;

    // The number a number field stores for `text`: what `Fmt::parse` reads, else `fallback`.
    static double numberOr(const QString& text, double fallback)
    {
        return SettingsFieldTexts::numberOr(text, fallback);
    }

    // ---- The ERP exchange.
    // The stored ERP link, read anew at every load (a new database, a long action, a new data
    // generation); none while that read is on its way.
    const std::optional<OlvaneLink>& olvaneLink() const override { return _link; }

protected:
    void load() override;
    void showEvent(QShowEvent* event) override;

private:
    // Lays a hidden section body out at the width it opens at, so that its first opening only
    // places what is already measured.
    static void _layOutAhead(QWidget* body);
    void _makeTexts();
    void _build();
    QList<QWidget*> _bodies();
    QList<QWidget*> _lockBody(const QString& key, const QList<QWidget*>& body);
    void _reads();
    void _follow();
    void _footerFollowsLanguage();
    void _setLevel(LockLevel level);
    void _rereadAll();
    void _listPorts();
    // The ERP link of the database now in use.
    void _readLink();

    LockLevel _level;
    bool _busy = false;
    int _readsMade = 0;
    int _dataGen = 0;
    // The database object the reads were made for: only compared, never used.
    const void* _readsFor = nullptr;
    std::optional<std::vector<db::Unit>> _units;
    std::optional<std::vector<db::Store>> _stores;
    std::optional<std::vector<db::PayMethod>> _deliveries;
    SettingsFieldTexts _texts;
    bool _prepared = false;
    std::optional<QStringList> _ports;
    // The latest port listing asked for (0: none yet).
    quint64 _portListing = 0;
    SettingsSeams _seams;
    PortLister _portLister;
    std::optional<OlvaneLink> _link;

    quv::QuvAppBar* _bar = nullptr;
    FoldHost* _fold = nullptr;
    QScrollArea* _scroll = nullptr;
    QProgressBar* _progress = nullptr;
    QHash<QString, FoldSection*> _sections;
    // The page's settings sections, lock bodies included, in the order they stand.
    QList<QPointer<SettingsSection>> _readers;
};

} // namespace tavlo
