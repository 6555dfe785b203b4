/*
 * Tests the settings sections that look after the shop's data: backup, restore, repair, backup
 * folder, log export, deletion, maintenance, samples and the about tile. Most tests open a
 * settings page over a real database file, tap a section's button, answer the dialogs that come up
 * and then compare files, settings, messages and the page's data generation. The fixture counts
 * database closes, so a test can tell a refused restore from a completed swap. Dialogs are found
 * by name and by their place in the host's list, so the list's size has to be noted before the
 * tap. The last fixture repeats the restore inside the whole application.
 */
#include "ui/settings/settings_page_fixture.h"
#include "ui/shell/shell_app_fixture.h"

#include "tavlo/db/app_database_work.h"
#include "tavlo/db/start_probe.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/controls/short_body.h"
#include "tavlo/ui/repair/data_repair_dialog.h"
#include "tavlo/ui/settings/about_section.h"
#include "tavlo/ui/settings/backup_folder_section.h"
#include "tavlo/ui/settings/backup_section.h"
#include "tavlo/ui/settings/delete_section.h"
#include "tavlo/ui/settings/diagnostics_section.h"
#include "tavlo/ui/settings/maintenance_section.h"
#include "tavlo/ui/settings/sample_data_section.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/snack_bar.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <filesystem>
#include <system_error>
#include <vector>

namespace tavlo::test {

namespace {

// A file that can't be opened gives empty bytes, the same as an empty file, so a caller to whom
// the difference matters has to check existence as well.
QByteArray fileBytesAt(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A failed assertion leaves this helper but not the calling test,
// which goes on with its next line.
void writeBytesAt(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The settings page over a real database in the temporary support folder, whose swaps close that
// database and open the file again under the access scope, as the application root does.
class HealthSectionsTest : public SettingsPageTest {
protected:
    // The log folded back into the file: nothing writes the live files again until the next write.
    void settleLog()
    {
        ASSERT_TRUE(spinUntil([&] {
            const db::SqlRow r = await(database->run([](db::DbContext& c) {
                return c.select(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).at(0);
            }));
            return r.at(0).toInt() == 0 && r.at(1).toInt() == r.at(2).toInt();
        }));
    }
    // Replaces the page's two swap steps after the page is opened, so a test that calls `open`
    // directly runs without the counter and without this reopening.
    SettingsPage* openPage(LockLevel level = LockLevel::admin)
    {
        open(level);
        page->closeStep = [this] {
            ++closes;
            return database->close();
        };
        // The old object is moved away before the file is opened again, and the scope is pointed
        // at the new one before the probe starts. A page that reads through the scope after the
        // swap then meets the new database, not the closed one.
        page->reopenStep = [this] {
            retired.push_back(std::move(database));
            database = db::AppDatabase::open();
            scope->setDb(database.get());
            return QFuture<void>(db::probeOpen(*database));
        };
        return page;
    }

    QString supportFile(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString outsideFile(const QString& name) const { return QDir(outside.path()).filePath(name); }

    // The host's newest dialog named `key` that came after `before` dialogs, now.
    QDialog* shownDialog(const QString& key, qsizetype before) const
    {
        // Searches from the newest entry back to index `before`: with 2 noted and 4 dialogs now,
        // it looks at 3 and then 2. Entries 0 and 1 belong to earlier steps and are left out even
        // when they carry the same name. Empty entries are skipped.
        for (qsizetype i = host.dialogs.size() - 1; i >= before; --i) {
            if (host.dialogs[i] && host.dialogs[i]->objectName() == key)
                return host.dialogs[i];
        }
        return nullptr;
    }
    // The same, once it has come.
    QDialog* newDialog(const QString& key, qsizetype before)
    {
        // The wait's result is dropped on purpose: after a timeout the lookup gives null, and the
        // caller reports that.
        spinUntil([&] { return shownDialog(key, before) != nullptr; });
        return shownDialog(key, before);
    }

    // Answers the file dialog named `key` as a person who picked `path` (none: cancelled).
    void answerFile(const QString& key, qsizetype before, const std::optional<QString>& path)
    {
        // Looking the dialog up again by name is harmless, so a test may first inspect the dialog
        // itself and then call this with the same `before`.
        auto* chooser = qobject_cast<QFileDialog*>(newDialog(key, before));
        ASSERT_NE(chooser, nullptr) << key.toStdString();
        if (!path) {
            chooser->reject();
            return;
        }
        // `done` is protected in QFileDialog but public in QDialog, hence the cast to the base.
        // Being virtual, the call still runs the file dialog's own version, which hands on the
        // selected path.
        chooser->selectFile(*path);
        // Past the dialog's own checks (an existing file's replace question): the path is chosen.
        static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
    }

    void confirmDialog(qsizetype before, bool ok = true)
    {
        QDialog* sure = newDialog(QStringLiteral("confirmDialog"), before);
        ASSERT_NE(sure, nullptr);
        press(sure, ok ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
    }

    // Waits for the write, so the store is in the database before the next step, such as taking a
    // backup, begins.
    void saveStore(const QString& name)
    {
        db::StocksCompanion store;
        store.aNa = name;
        await(database->stock().saveStore(store));
    }

    std::size_t storeCount() { return await(database->stock().stores()).size(); }

    // The three undo points of a shop, each recorded with a file.
    void recordUndoPoints()
    {
        // The files are real copies of the database, so the tests can check on disk which of them
        // a restore removes and which it leaves. The two points that carry a time get one a day
        // ahead, which keeps them current for the whole test.
        importPoint = supportFile(QStringLiteral("before-olvane-import.sqlite"));
        deletePoint = supportFile(DeleteUndo::fileName());
        repairPoint = supportFile(MntUndo::fileName());
        for (const QString& f : { importPoint, deletePoint, repairPoint })
            await(database->backupTo(f));
        settings->setImportUndoPath(importPoint);
        settings->setDeleteUndo(
            deletePoint, QStringLiteral("sales"), QDateTime::currentDateTime().addDays(1));
        settings->setMaintUndo(repairPoint, QString(), QDateTime::currentDateTime().addDays(1));
    }

    // Runs a restore from the tap to its closing message and returns that message. Without a path
    // the chooser is cancelled and an empty string comes back at once, without waiting for
    // anything.
    QString restoreThrough(const std::optional<QString>& path)
    {
        unfold(QStringLiteral("backup"));
        const qsizetype before = host.dialogs.size();
        tap(find<BackupSection>("section.backup")->restoreButton());
        answerFile(QStringLiteral("backupOpenDialog"), before, path);
        if (!path)
            return {};
        confirmDialog(before);
        // Both conditions count: the work has ended and a message is up. A message left from an
        // earlier step would satisfy the second one before the restore has even begun, so callers
        // that restore repeatedly hide the snack bar in between.
        EXPECT_TRUE(spinUntil([&] { return !page->busy() && !snack().isEmpty(); }, 20000));
        return snack();
    }

    // A second folder beside the support folder. Backup targets inside the support folder are
    // refused, so ordinary copies have to go here.
    QTemporaryDir outside;
    // Counts how often the page closed the database; 0 after a refusal shows that the file was
    // checked before anything was shut.
    int closes = 0;
    // Keeps every replaced database object alive until the fixture goes, so a pointer or late
    // callback that still refers to it doesn't dangle after a swap.
    std::vector<std::unique_ptr<db::AppDatabase>> retired;
    QString importPoint;
    QString deletePoint;
    QString repairPoint;
};

TEST_F(HealthSectionsTest, ARestoredBackupBringsItsDataBackAndDropsTheUndoPoints)
{
    // The backup is taken between two saves, so it holds the first store but not the second. That
    // makes the restored data distinguishable from the data it replaces.
    saveStore(QStringLiteral("فرع"));
    const QString backup = outsideFile(QStringLiteral("shop.sqlite"));
    await(database->backupTo(backup));
    saveStore(QStringLiteral("مخزن"));
    // Two saved stores make three because a fresh database already has one. The backup therefore
    // holds two, the number expected after the restore.
    ASSERT_EQ(storeCount(), 3u);
    recordUndoPoints();
    openPage();
    const int gen = page->dataGen();

    // Cancelled at the file or at the question: nothing happens.
    EXPECT_EQ(restoreThrough(std::nullopt), QString());
    // The second way out: a good file is picked and the question is then declined. It is played by
    // hand because `restoreThrough` would accept the question.
    const qsizetype before = host.dialogs.size();
    tap(find<BackupSection>("section.backup")->restoreButton());
    answerFile(QStringLiteral("backupOpenDialog"), before, backup);
    QDialog* sure = newDialog(QStringLiteral("confirmDialog"), before);
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->findChild<ShortBody*>()->hint()->text(), QStringLiteral("Restore from file?"));
    press(sure, QStringLiteral("cancelButton"));
    // Gives a restore started by mistake time to show itself; without the pause the checks below
    // could pass before it had begun.
    spinFor(30);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(closes, 0);

    EXPECT_EQ(restoreThrough(backup), QStringLiteral("Restored. The app will reload."));
    EXPECT_EQ(closes, 1);
    // One swap raises the generation by exactly one. A second rise would mean the page had been
    // told to reload twice.
    EXPECT_EQ(page->dataGen(), gen + 1);
    EXPECT_EQ(storeCount(), 2u) << "the backup's data";
    // The page reads its stores asynchronously after the swap, so its list needs a wait although
    // the database already answers with two.
    ASSERT_TRUE(spinUntil([&] { return page->stores() && page->stores()->size() == 2; }))
        << "the page reads the new database";
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(importPoint)) << "the import copy is forgotten, not deleted";
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(deletePoint));
    EXPECT_TRUE(settings->maintUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(repairPoint));
    // The replaced database is looked for by pattern because the end of its name varies. Exactly
    // one match shows that one swap put one file aside.
    const QStringList aside
        = QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << "the replaced file is kept aside";
}

TEST_F(HealthSectionsTest, ARestoreRefusesFilesThatAreNoSoundDatabaseAndChangesNothing)
{
    saveStore(QStringLiteral("فرع"));
    const QString sound = outsideFile(QStringLiteral("sound.sqlite"));
    await(database->backupTo(sound));
    const QByteArray whole = fileBytesAt(sound);
    // Above 8192 bytes, half the file still reaches past byte 4096 and there are pages behind the
    // first to scramble. With a smaller file the first two cases could lose their meaning.
    ASSERT_GT(whole.size(), 8192);
    // The noise is a fixed pattern, so each run damages the file in the same way: byte 4096
    // becomes 0, byte 4097 becomes 37 and byte 4103 becomes 3, since 7 * 37 = 259 and 259 & 0xFF =
    // 3.
    QByteArray scrambled = whole;
    // The header stays; the pages after the first are noise.
    for (qsizetype i = 4096; i < scrambled.size(); ++i)
        scrambled[i] = char((i * 37) & 0xFF);
    // The first two keep an intact start of the file, so a look at the header alone would accept
    // them. The other two fail from the first byte on.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "cut in half", whole.left(whole.size() / 2) },
        { "damaged pages", scrambled },
        { "a text file", QByteArray("name,price\nTea,4\n").repeated(40) },
        { "an empty file", QByteArray() },
    };
    recordUndoPoints();
    openPage();
    const int gen = page->dataGen();
    // Built from the error itself rather than written out, so the test holds when the wording
    // changes but fails when the refusal is of another kind.
    const QString sentence = ErrorText::explain(*scope->texts(),
        std::make_exception_ptr(KindedError(ErrorKind::format, QStringLiteral("not a usable Tavlo backup"))));
    // Compared by address below: the same object means that no close and reopen took place, which
    // an equal store count alone would not prove.
    db::AppDatabase* live = database.get();
    for (const auto& c : cases) {
        const QString path = outsideFile(QString::fromLatin1(c.what) + QStringLiteral(".sqlite"));
        writeBytesAt(path, c.bytes);
        EXPECT_EQ(restoreThrough(path), sentence) << c.what;
        EXPECT_EQ(closes, 0) << c.what << ": refused before the database closed";
        EXPECT_EQ(database.get(), live) << c.what;
        EXPECT_EQ(storeCount(), 2u) << c.what;
        EXPECT_EQ(page->dataGen(), gen) << c.what;
        EXPECT_EQ(settings->importUndoPath(), importPoint) << c.what;
        EXPECT_EQ(settings->deleteUndoPath(), deletePoint) << c.what;
        EXPECT_EQ(settings->maintUndoPath(), repairPoint) << c.what;
        // The next round waits for any message at all, so this one has to be gone or it would be
        // taken for the next answer.
        snackBar->hide();
    }
}

TEST_F(HealthSectionsTest, BackUpNowRefusesTheLiveFilesAndWritesANewPath)
{
    settings->setShopName(QStringLiteral("Corner shop"));
    saveStore(QStringLiteral("فرع"));
    openPage();
    unfold(QStringLiteral("backup"));
    QPushButton* backup = find<BackupSection>("section.backup")->backupButton();
    const QString live = db::AppDirs::databaseFile();
    const QString wal = live + QStringLiteral("-wal");
    // Has to come before the bytes are read. A checkpoint running later would move pages from the
    // log into the database file and make the comparison fail without any backup having touched
    // it.
    settleLog();
    const QByteArray liveBefore = fileBytesAt(live);
    const QByteArray walBefore = fileBytesAt(wal);
    // Kept apart from the bytes because a missing log and an empty one both read as empty.
    const bool walThere = QFileInfo::exists(wal);

    // The log is tried as well as the database file: writing over either would damage the open
    // database.
    for (const QString& target : { live, wal }) {
        const qsizetype before = host.dialogs.size();
        tap(backup);
        QFileDialog* save = qobject_cast<QFileDialog*>(newDialog(QStringLiteral("backupSaveDialog"), before));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->windowTitle(), QStringLiteral("Backup"));
        // The suggested name carries the shop's name with its space turned into an underscore:
        // "Corner shop" becomes "Corner_shop".
        EXPECT_TRUE(save->selectedFiles().value(0).contains(QStringLiteral("tavlo-backup-Corner_shop-")))
            << save->selectedFiles().value(0).toStdString();
        answerFile(QStringLiteral("backupSaveDialog"), before, target);
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
        EXPECT_EQ(snack(), SettingsTexts::backupTargetInUse.en.toString()) << target.toStdString();
        snackBar->hide();
        EXPECT_EQ(fileBytesAt(live), liveBefore) << target.toStdString();
        EXPECT_EQ(QFileInfo::exists(wal), walThere) << target.toStdString();
        EXPECT_EQ(fileBytesAt(wal), walBefore) << target.toStdString();
        // A refusal has to come before the copy is begun, so no partial file may lie beside the
        // target.
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    }
    EXPECT_EQ(storeCount(), 2u) << "the open database goes on working";

    const QString fresh = outsideFile(QStringLiteral("copy.sqlite"));
    const qsizetype before = host.dialogs.size();
    tap(backup);
    answerFile(QStringLiteral("backupSaveDialog"), before, fresh);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_TRUE(DataRepair::usable(fresh));
    // Opens the copy as a database of its own and reads the stores from it, which proves more than
    // that the file exists. It is closed before the object goes out of scope.
    db::AppDatabase copy(fresh);
    EXPECT_EQ(await(copy.stock().stores()).size(), 2u);
    await(copy.close());
    EXPECT_TRUE(snack().isEmpty()) << "no message follows a backup: " << snack().toStdString();

    // Cancelled: nothing written, nothing said.
    const qsizetype again = host.dialogs.size();
    tap(backup);
    answerFile(QStringLiteral("backupSaveDialog"), again, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(HealthSectionsTest, RepairOpensTheRepairDialogOutsideTheBusyRunner)
{
    openPage();
    unfold(QStringLiteral("backup"));
    const int gen = page->dataGen();
    const qsizetype before = host.dialogs.size();
    tap(find<BackupSection>("section.backup")->repairButton());
    auto* repair = qobject_cast<DataRepairDialog*>(newDialog(QStringLiteral("dataRepair"), before));
    ASSERT_NE(repair, nullptr);
    // The dialog is open and may still be checking, yet the page isn't busy: the dialog keeps its
    // own busy state, which the next wait uses.
    EXPECT_FALSE(page->busy());
    ASSERT_TRUE(spinUntil([&] { return !repair->busy(); }));
    EXPECT_FALSE(repair->restoreOffered()) << "a sound database";
    press(repair, QStringLiteral("repairClose"));
    spinFor(30);
    // An unchanged generation and no close show that looking at a sound database and leaving again
    // makes the page reload nothing.
    EXPECT_EQ(page->dataGen(), gen) << "nothing was swapped";
    EXPECT_EQ(closes, 0);
}

TEST_F(HealthSectionsTest, TheBackupTargetCheckComparesTheFilesThemselves)
{
    const QString live = db::AppDirs::databaseFile();
    const QString other = outsideFile(QStringLiteral("live-elsewhere.sqlite"));
    // Any content will do, since the target check is about which file a path means and not about
    // what is in it.
    writeBytesAt(other, "x");
    const QString linked = outsideFile(QStringLiteral("link.sqlite"));
    ASSERT_TRUE(QFile::link(live, linked));
    const QString hard = outsideFile(QStringLiteral("hard.sqlite"));
    // A hard link needs an existing file, so a missing database should stop the test here instead
    // of quietly skipping the last check.
    ASSERT_TRUE(std::filesystem::exists(live.toStdString()));
    std::error_code error;
    // The overload with an error code doesn't throw. Where the file system can't make hard links,
    // that one check is left out and the rest of the test still runs.
    std::filesystem::create_hard_link(live.toStdString(), hard.toStdString(), error);
    QDir(outside.path()).mkpath(QStringLiteral("sub"));
    // Without a `liveFile` the target is held against the application's own database and its
    // folder; with one, against that file and its companions too. Folder `x` is not created, so
    // the path with `x/..` has to resolve without it. The last two rows guard against loose
    // matching: the same file name in another folder is allowed, and so is a folder that merely
    // begins with the support folder's path, as /tmp/a-other does beside /tmp/a.
    const struct {
        QString target;
        std::optional<QString> liveFile;
        bool refused;
    } cases[] = {
        { live, std::nullopt, true },
        { live + QStringLiteral("-shm"), std::nullopt, true },
        { live + QStringLiteral("-journal"), std::nullopt, true },
        { dir.path() + QStringLiteral("/./x/../tavlo.sqlite"), std::nullopt, true },
        { linked, std::nullopt, true },
        { supportFile(QStringLiteral("tavlo-diag.log")), std::nullopt, true },
        { supportFile(QStringLiteral("not-there-yet/new.sqlite")), std::nullopt, true },
        { other, other, true },
        { other + QStringLiteral("-wal"), other, true },
        { outsideFile(QStringLiteral("sub/../backup.sqlite")), std::nullopt, false },
        { outsideFile(QStringLiteral("tavlo.sqlite")), std::nullopt, false },
        { dir.path() + QStringLiteral("-other/tavlo.sqlite"), std::nullopt, false },
    };
    for (const auto& c : cases) {
        if (c.refused) {
            EXPECT_THROW(BackupService::checkTarget(c.target, c.liveFile), BackupTargetError)
                << c.target.toStdString();
        } else {
            EXPECT_NO_THROW(BackupService::checkTarget(c.target, c.liveFile)) << c.target.toStdString();
        }
    }
    if (!error) {
        EXPECT_THROW(BackupService::checkTarget(hard), BackupTargetError) << "a hard link to the live file";
    }
}

TEST_F(HealthSectionsTest, TheBackupFolderIsChosenAndCleared)
{
    openPage();
    unfold(QStringLiteral("backupFolder"));
    auto* section = find<BackupFolderSection>("section.backupFolder");
    EXPECT_EQ(section->field()->path(), QStringLiteral("None"));
    EXPECT_FALSE(section->clearButton()->isVisible());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("set.backupFolderHint"))->text(),
        QStringLiteral("A copy lands here whenever the app closes"));

    qsizetype before = host.dialogs.size();
    tap(section->chooseButton());
    QDialog* picker = newDialog(QStringLiteral("folderDialog"), before);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Automatic backup folder"));
    // Finds the picker checked above once more, because `before` hasn't changed, and cancels it.
    answerFile(QStringLiteral("folderDialog"), before, std::nullopt);
    spinFor(20);
    EXPECT_TRUE(settings->backupDir().isEmpty()) << "a cancelled chooser changes nothing";

    before = host.dialogs.size();
    tap(section->chooseButton());
    auto* chooser = qobject_cast<QFileDialog*>(newDialog(QStringLiteral("folderDialog"), before));
    ASSERT_NE(chooser, nullptr);
    // The folder is made both the current directory and the selection, so the chooser returns the
    // folder itself and not something inside it.
    chooser->setDirectory(outside.path());
    chooser->selectFile(outside.path());
    static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
    ASSERT_TRUE(spinUntil([&] { return !settings->backupDir().isEmpty(); }));
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, which gives the same folder two spellings.
    EXPECT_EQ(
        QFileInfo(settings->backupDir()).canonicalFilePath(), QFileInfo(outside.path()).canonicalFilePath());
    EXPECT_EQ(section->field()->path(), settings->backupDir());
    // A path has to read from left to right even when the interface language runs the other way.
    EXPECT_EQ(section->field()->layoutDirection(), Qt::LeftToRight);
    ASSERT_TRUE(section->clearButton()->isVisible());

    // A long path is cut to the field, the whole path kept.
    settings->setBackupDir(
        QStringLiteral("/media/usb/") + QStringLiteral("a-very-long-folder-name/").repeated(12));
    spinFor(20);
    // The path is 299 characters long, 11 and then 12 times 24, so it can't fit. The shown text
    // has to end in an ellipsis and its measured width must stay within the field.
    EXPECT_TRUE(section->field()->text().endsWith(QChar(0x2026))) << section->field()->text().toStdString();
    EXPECT_LE(section->field()->fontMetrics().horizontalAdvance(section->field()->text()),
        section->field()->width());

    tap(section->clearButton());
    EXPECT_TRUE(settings->backupDir().isEmpty());
    EXPECT_EQ(section->field()->path(), QStringLiteral("None"));
    EXPECT_FALSE(section->clearButton()->isVisible());
}

TEST_F(HealthSectionsTest, TheLogIsSavedAndLogSavedFollowsACancelledDialogToo)
{
    // Logged before the export so that the saved file can be recognised by its content and not
    // just by its presence.
    Diag::log(QStringLiteral("test"), QStringLiteral("a line to find in the export"));
    openPage();
    unfold(QStringLiteral("diagnostics"));
    QPushButton* exportLog = find<DiagnosticsSection>("section.diagnostics")->exportButton();
    EXPECT_EQ(exportLog->text(), QStringLiteral("Export log"));

    const QString target = outsideFile(QStringLiteral("log.txt"));
    qsizetype before = host.dialogs.size();
    tap(exportLog);
    auto* save = qobject_cast<QFileDialog*>(newDialog(QStringLiteral("tableSaveDialog"), before));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(
        QFileInfo(save->selectedFiles().value(0)).fileName().startsWith(QStringLiteral("tavlo-diag-")));
    answerFile(QStringLiteral("tableSaveDialog"), before, target);
    ASSERT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Log saved"); }));
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_TRUE(
        QString::fromUtf8(fileBytesAt(target)).contains(QStringLiteral("a line to find in the export")));

    snackBar->hide();
    const QString never = outsideFile(QStringLiteral("never.txt"));
    before = host.dialogs.size();
    tap(exportLog);
    answerFile(QStringLiteral("tableSaveDialog"), before, std::nullopt);
    // The earlier message was hidden, so this match is a new one: the message follows the dialog's
    // closing, whether or not a file was chosen.
    ASSERT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Log saved"); }));
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_FALSE(QFileInfo::exists(never));
}

TEST_F(HealthSectionsTest, DeletingWithoutAnAdminPasswordSetsOneUpFirst)
{
    // A login password without an admin password is the state that brings up the set-up question
    // instead of the password dialog.
    settings->setPassword(QStringLiteral("1234"));
    open(LockLevel::login);
    unfold(QStringLiteral("deleteItems"));
    EXPECT_FALSE(lockBody(QStringLiteral("deleteItems"))->showsLocked());
    QPushButton* remove = find<DeleteSection>("section.deleteItems")->deleteButton();
    EXPECT_EQ(remove->text(), QStringLiteral("Delete transactions"));

    // "Cancel": nothing opens, no password is asked for.
    qsizetype before = host.dialogs.size();
    tap(remove);
    QDialog* gate = newDialog(QStringLiteral("deleteGateDialog"), before);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->findChild<ShortBody*>()->hint()->text(),
        QStringLiteral("Needs the admin password. Set it first."));
    EXPECT_EQ(gate->findChild<QPushButton*>(QStringLiteral("okButton"))->text(),
        QStringLiteral("Set admin password"));
    press(gate, QStringLiteral("cancelButton"));
    // Lets a wrongly opened page or dialog appear before its absence is checked.
    spinFor(30);
    EXPECT_EQ(nav->top(), page);
    EXPECT_EQ(shownDialog(QStringLiteral("setAdminDialog"), before), nullptr);

    before = host.dialogs.size();
    tap(remove);
    press(newDialog(QStringLiteral("deleteGateDialog"), before), QStringLiteral("okButton"));
    // The dialogs follow one another in a fixed order: gate, admin password, recovery code, choice
    // of locks. A single `before` serves them all because each has its own name. The delete page
    // comes up after the last one is accepted.
    QDialog* set = newDialog(QStringLiteral("setAdminDialog"), before);
    ASSERT_NE(set, nullptr);
    fill(set, QStringLiteral("adminPassword"), QStringLiteral("boss1"));
    fill(set, QStringLiteral("adminConfirm"), QStringLiteral("boss1"));
    press(set, QStringLiteral("okButton"));
    press(newDialog(QStringLiteral("recoveryCodeDialog"), before), QStringLiteral("okButton"));
    press(newDialog(QStringLiteral("pickLocksDialog"), before), QStringLiteral("okButton"));
    ASSERT_TRUE(
        spinUntil([&] { return nav->top()->objectName() == QStringLiteral("deleteTransactionsPage"); }));
    EXPECT_TRUE(settings->hasAdmin());
    // Setting the admin password also raises the open page to admin, so it needn't be asked for
    // again.
    EXPECT_EQ(page->level(), LockLevel::admin);

    // Read while the delete page is on top, so the rise by one belongs to the return: coming back
    // makes the settings page reload, since records may be gone.
    const int gen = page->dataGen();
    nav->pop();
    ASSERT_TRUE(spinUntil([&] { return page->dataGen() == gen + 1; }));
}

TEST_F(HealthSectionsTest, DeletingWithAnAdminPasswordAsksForIt)
{
    settings->setAdmin(QStringLiteral("boss1"));
    // Every lockable section locked: this one still is not.
    QSet<QString> all;
    for (const auto& [key, label] : SettingsLock::sections(*scope->texts()))
        all.insert(key);
    // Added by hand so that the key is locked in the settings whether or not the list of lockable
    // sections names it. The section must still show its button, because the password is asked for
    // at the tap.
    all.insert(QStringLiteral("deleteItems"));
    settings->setLockedSections(all);
    open(LockLevel::login);
    unfold(QStringLiteral("deleteItems"));
    EXPECT_FALSE(lockBody(QStringLiteral("deleteItems"))->showsLocked());
    QPushButton* remove = find<DeleteSection>("section.deleteItems")->deleteButton();
    ASSERT_TRUE(remove->isVisible());

    const struct {
        const char* typed;
        bool opens;
    } cases[] = { { "nope", false }, { "boss1", true } };
    // The wrong password comes first, while the page is still at login level. The second round
    // then shows that a failed try doesn't bar the right one.
    for (const auto& c : cases) {
        const qsizetype before = host.dialogs.size();
        tap(remove);
        QDialog* ask = newDialog(QStringLiteral("lockPasswordDialog"), before);
        ASSERT_NE(ask, nullptr) << c.typed;
        typeAndEnter(
            ask->findChild<QLineEdit*>(QStringLiteral("lockPassword")), QString::fromLatin1(c.typed));
        if (c.opens) {
            ASSERT_TRUE(spinUntil(
                [&] { return nav->top()->objectName() == QStringLiteral("deleteTransactionsPage"); }));
        } else {
            ASSERT_TRUE(spinUntil([&] { return host.snacks.contains(QStringLiteral("Wrong password")); }));
            spinFor(20);
            EXPECT_EQ(nav->top(), page);
        }
        // With an admin password in place, neither answer may lead to the question about setting
        // one up.
        EXPECT_EQ(shownDialog(QStringLiteral("deleteGateDialog"), before), nullptr) << "no set-up question";
    }
    const int gen = page->dataGen();
    nav->back();
    ASSERT_TRUE(spinUntil([&] { return page->dataGen() == gen + 1; }));
}

TEST_F(HealthSectionsTest, TheMaintenanceTileOpensTheDataCheckAndLocksByItsKey)
{
    settings->setAdmin(QStringLiteral("boss1"));
    // Another section holds the lock at first, which shows that having an admin password doesn't
    // lock this one by itself.
    settings->setLockedSections({ QStringLiteral("groups") });
    open(LockLevel::login);
    unfold(QStringLiteral("maintenance"));
    auto* section = find<MaintenanceSection>("section.maintenance");
    EXPECT_EQ(section->tile()->title(), QStringLiteral("Maintenance"));
    EXPECT_FALSE(section->tile()->locked());
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("set.mntSettingsHint"))->text(),
        QStringLiteral("Finds damaged values and repairs them safely"));
    tap(section->tile());
    ASSERT_TRUE(spinUntil([&] { return nav->top()->objectName() == QStringLiteral("maintenancePage"); }));
    nav->pop();
    spinFor(20);

    settings->setLockedSections({ QStringLiteral("maintenance") });
    // The navigator is deleted so that the second half opens a new page, built with the changed
    // locks already in the settings.
    delete nav;
    nav = nullptr;
    open(LockLevel::login);
    unfold(QStringLiteral("maintenance"));
    EXPECT_TRUE(lockBody(QStringLiteral("maintenance"))->showsLocked());
}

TEST_F(HealthSectionsTest, SampleDataLoadsOnceAndItsButtonGoes)
{
    openPage();
    unfold(QStringLiteral("sampleData"));
    auto* section = find<SampleDataSection>("section.sampleData");
    ASSERT_TRUE(section->loadButton()->isVisible());
    EXPECT_EQ(section->loadButton()->text(), QStringLiteral("Load sample data"));
    tap(section->loadButton());
    // The flag and the end of the work are both awaited, because the button's visibility is judged
    // right after. The limit is 30 seconds as loading writes many records.
    ASSERT_TRUE(spinUntil([&] { return settings->samplesLoaded() && !page->busy(); }, 30000));
    EXPECT_FALSE(section->loadButton()->isVisible()) << "only the hint stays";
    EXPECT_GT(await(database->counts()).front().second, 0) << "the sample items";
}

TEST_F(HealthSectionsTest, TheLongActionButtonsAreOffWhileThePageIsBusy)
{
    openPage();
    // The sections are unfolded first so that their buttons exist to be looked up.
    for (const char* key : { "backup", "diagnostics", "deleteItems", "sampleData" })
        unfold(QString::fromLatin1(key));
    auto* backup = find<BackupSection>("section.backup");
    const std::vector<QPushButton*> buttons { backup->backupButton(), backup->restoreButton(),
        backup->repairButton(), find<DiagnosticsSection>("section.diagnostics")->exportButton(),
        find<DeleteSection>("section.deleteItems")->deleteButton(),
        find<SampleDataSection>("section.sampleData")->loadButton() };
    // A future that ends when the test says so keeps the page busy for as long as needed. The
    // promise is shared because QPromise can't be copied, while the function given to the page may
    // have to be.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    page->run([promise] { return promise->future(); });
    for (QPushButton* b : buttons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Started another way, an action is refused too.
    const qsizetype before = host.dialogs.size();
    // Calls the actions directly, past the disabled buttons. Each has to check the busy state
    // itself, and an unchanged number of dialogs shows that none went ahead.
    backup->restore();
    find<DiagnosticsSection>("section.diagnostics")->exportLog();
    find<DeleteSection>("section.deleteItems")->deleteTransactions();
    spinFor(20);
    EXPECT_EQ(host.dialogs.size(), before);
    promise->finish();
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    for (QPushButton* b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(HealthSectionsTest, TheAboutTileNamesTheMakerInBothLanguages)
{
    open(LockLevel::admin);
    unfold(QStringLiteral("about"));
    SettingsTile* tile = find<AboutSection>("section.about")->tile();
    EXPECT_EQ(tile->title(), QStringLiteral("QUV Tavlo by Olvane QUV"));
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Version 1.0  ·  When the shop grows"));
    // The tile is kept across the change of language, so the wait proves that the existing tile
    // changes its text without the page being reopened.
    settings->setLocale(QStringLiteral("ar"));
    ASSERT_TRUE(spinUntil([&] { return tile->title() == QStringLiteral("QUV Tavlo من أولفان قوف"); }))
        << tile->title().toStdString();
    EXPECT_EQ(scope->texts()->aboutBy(), QStringLiteral("QUV Tavlo من أولفان قوف"));
}

// The restore in the running application: the shell closes the file and reopens it for every
// screen, the settings page among them.
class ShellRestoreTest : public ShellAppTest {
protected:
    QTemporaryDir outside;
};

TEST_F(ShellRestoreTest, TheRestoredFileReachesTheWholeApplication)
{
    db::StocksCompanion branch;
    branch.aNa = QStringLiteral("فرع");
    await(app->db().stock().saveStore(branch));
    const QString backup = QDir(outside.path()).filePath(QStringLiteral("shop.sqlite"));
    await(app->db().backupTo(backup));
    db::StocksCompanion later;
    later.aNa = QStringLiteral("مخزن");
    await(app->db().stock().saveStore(later));
    ASSERT_EQ(await(app->db().stock().stores()).size(), 3u);

    // No close or reopen steps are set on this page, unlike in the fixture above, so the swap runs
    // through the application's own.
    auto* page = new SettingsPage(LockLevel::admin, app->navigator());
    app->navigator()->push(page);
    // The page has to have read three stores before the restore, otherwise the later count of two
    // could be its first read and would prove no reload.
    ASSERT_TRUE(spinUntil([&] { return page->stores() && page->stores()->size() == 3; }));
    // Kept for comparing addresses and not used after the restore, when the object may be gone.
    db::AppDatabase* before = &app->db();
    const qsizetype shown = host.dialogs.size();
    page->section(QStringLiteral("backup"))->findChild<BackupSection*>()->restore();
    // Looks just at dialogs added since the restore began. The file dialog comes up
    // asynchronously, so it can't be expected right after the call.
    ASSERT_TRUE(spinUntil([&] {
        for (qsizetype i = shown; i < host.dialogs.size(); ++i) {
            if (host.dialogs[i] && host.dialogs[i]->objectName() == QStringLiteral("backupOpenDialog"))
                return true;
        }
        return false;
    }));
    auto* chooser = qobject_cast<QFileDialog*>(dialog(QStringLiteral("backupOpenDialog")));
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(backup);
    static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
    ASSERT_TRUE(spinUntil([&] { return dialog(QStringLiteral("confirmDialog")) != nullptr; }));
    press(dialog(QStringLiteral("confirmDialog")), QStringLiteral("okButton"));
    ASSERT_TRUE(spinUntil([&] {
        return app->snackBar()->text() == QStringLiteral("Restored. The app will reload.");
    })) << app->snackBar()->text().toStdString();
    EXPECT_NE(&app->db(), before) << "the shell reopened the file";
    EXPECT_EQ(await(app->db().stock().stores()).size(), 2u);
    // Being idle isn't enough: the page's own list also has to show the two restored stores, which
    // means that its read of the new file has finished.
    ASSERT_TRUE(spinUntil([&] { return !page->busy() && page->stores() && page->stores()->size() == 2; }));
    // Once every screen has read the new file the message is still there, on top, for its 4 s.
    spinFor(50);
    // One millisecond short of the display time, the message must still be up. Had the reload
    // replaced or hidden it, the text would differ here.
    timers.advance(SnackBar::showMs - 1);
    EXPECT_EQ(app->snackBar()->text(), QStringLiteral("Restored. The app will reload."));
    // The right text could still lie beneath another widget, so the bar is also tested for being
    // reachable, and a failure names what covers it.
    EXPECT_TRUE(reachable(app->snackBar())) << coveredBy(app->snackBar()).toStdString();
}

} // namespace

} // namespace tavlo::test
