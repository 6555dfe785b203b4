/*
 * Runs the data repair dialog against real settings, database and backup files, then reads its
 * report lines, its buttons and the files left on disk. A test writes the files it needs, and
 * open() shows the dialog either without a database or with a live one and two callbacks that
 * close and reopen it. Replacing the database while the app runs has to go close, swap, reopen;
 * `steps` records the callbacks, and two flags make either of them fail. The dialog's result is
 * true only where a test ends with a completed swap.
 */
#include "services/backup/backup_files.h"
#include "tavlo/core/format.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/db/failed_future.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/ui/repair/data_repair_dialog.h"
#include "ui/shell/shell_fixture.h"

#include "tavlo/services/data_repair.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace tavlo::test {
namespace {

using Mark = DataRepairDialog::Mark;

class RepairDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        screen = std::make_unique<QWidget>();
        screen->show();
        english = lookupL(QStringLiteral("en"));
        arabic = lookupL(QStringLiteral("ar"));
    }
    void TearDown() override
    {
        // The order matters: the dialogs hold plain pointers to the settings, the database and the
        // screen, so they go first. The database is then closed before it is destroyed, and the
        // base fixture comes last.
        for (auto& d : host.dialogs)
            delete d.data();
        if (live)
            await(live->close());
        live.reset();
        settings.reset();
        screen.reset();
        ShellTest::TearDown();
    }
    QString dbFile() const { return db::AppDirs::databaseFile(); }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Opens the dialog as the start-failure page does (no database) or as the running app does.
    DataRepairDialog* open(bool withDatabase, const L* l = nullptr)
    {
        // A test that needs its own settings loads them before calling open(); they are then kept
        // as they are and nothing is written here.
        if (!settings) {
            settings = loadSettings();
            // A settings file on disk, as a shop that has run before has one.
            settings->setShopName(QStringLiteral("Shop"));
            // Saving runs in the background, so without this wait the dialog could check the
            // settings before the file is on disk.
            await(SafePrefsStore::instance()->settled());
        }
        const ControlContext ctx { screen.get(), l ? l : english.get(), &host };
        if (withDatabase) {
            live = std::make_unique<db::AppDatabase>(dbFile());
            result = showDataRepair(
                ctx, settings.get(), live.get(),
                [this] {
                    // Noted before the failure is decided, so a refused call shows up in `steps`
                    // as well.
                    steps << QStringLiteral("close");
                    if (closeFails)
                        return db::failedFuture<void>(
                            std::make_exception_ptr(std::runtime_error("close refused")));
                    return live->close();
                },
                [this] {
                    steps << QStringLiteral("reopen");
                    if (reopenFails)
                        return db::failedFuture<void>(
                            std::make_exception_ptr(std::runtime_error("reopen refused")));
                    // After a refused close `live` is still the open database, so it is kept and
                    // no second one is opened on the same file.
                    if (!closeFails)
                        live = std::make_unique<db::AppDatabase>(dbFile());
                    return QtFuture::makeReadyFuture();
                });
        } else {
            result = showDataRepair(ctx, settings.get());
        }
        // `this->` is needed because the local variable hides the fixture's dialog() function.
        auto* dialog = qobject_cast<DataRepairDialog*>(this->dialog(QStringLiteral("dataRepair")));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // The checks run after the dialog appears, so waiting here lets callers read the
            // finished lines at once.
            EXPECT_TRUE(spinUntil([&] { return !dialog->busy(); }));
        }
        return dialog;
    }
    // Lines come in the order of the report: settings first, then the database, then whatever a
    // repair added. Tests skip the part they know with mid().
    static QStringList texts(const DataRepairDialog& d)
    {
        QStringList out;
        for (const auto& line : d.lines())
            out << line.text;
        return out;
    }
    static std::vector<Mark> marks(const DataRepairDialog& d)
    {
        std::vector<Mark> out;
        for (const auto& line : d.lines())
            out.push_back(line.mark);
        return out;
    }
    // Presses the close button and waits for the future from showDataRepair(), because result() on
    // an unfinished future would block the event loop that has to finish it.
    bool closeWith(DataRepairDialog* d)
    {
        press(d, QStringLiteral("repairClose"));
        EXPECT_TRUE(spinUntil([&] { return result.isFinished(); }));
        return result.result();
    }
    // Answers the confirmation on top of the dialog.
    void answer(bool yes)
    {
        QDialog* question = dialog(QStringLiteral("confirmDialog"));
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
        // wait or check.
        ASSERT_NE(question, nullptr);
        if (yes)
            question->accept();
        else
            question->reject();
        // Lets work queued by the answer run, so a test that answered no can check right away that
        // nothing changed.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> screen;
    std::unique_ptr<L> english, arabic;
    // Empty until open() or the test itself loads it, and kept when a test opens the dialog
    // several times.
    std::shared_ptr<Settings> settings;
    // Empty when the dialog runs as on the start-failure page. The reopen callback replaces the
    // object, so read it afresh after a swap.
    std::unique_ptr<db::AppDatabase> live;
    QStringList steps;
    bool closeFails = false;
    bool reopenFails = false;
    // Finishes when the dialog closes and tells the caller whether the database was replaced.
    QFuture<bool> result;
};

TEST_F(RepairDialogTest, SoundDataShowsOneLinePerCheckAndTheLastLineByCaller)
{
    makeShopFile(dbFile(), QStringLiteral("a"));
    const struct {
        const char* what;
        bool withDatabase;
        bool english;
        QStringList lines;
    } cases[] = {
        { "start-failure page", false, true,
            { QStringLiteral("Settings file: sound"), QStringLiteral("Database: sound"),
                QStringLiteral("Nothing damaged. Still failing? Contact support") } },
        { "running app", true, true,
            { QStringLiteral("Settings file: sound"), QStringLiteral("Database: sound"),
                QStringLiteral("Repair complete.") } },
        { "running app in Arabic", true, false,
            { QStringLiteral("ملف الإعدادات: سليم"), QStringLiteral("قاعدة البيانات: سليمة"),
                QStringLiteral("اكتمل الإصلاح.") } },
    };
    for (const auto& c : cases) {
        DataRepairDialog* d = open(c.withDatabase, c.english ? english.get() : arabic.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(texts(*d), c.lines) << c.what;
        // With no running app, sound data does not explain why the start failed, so the last line
        // is information and not a success mark.
        EXPECT_EQ(
            marks(*d), (std::vector<Mark> { Mark::ok, Mark::ok, c.withDatabase ? Mark::ok : Mark::info }))
            << c.what;
        EXPECT_FALSE(d->restoreOffered()) << c.what;
        EXPECT_FALSE(closeWith(d)) << c.what;
        // Sound data must not interrupt the running app: neither callback was used.
        EXPECT_TRUE(steps.isEmpty()) << c.what;
        // Each round opens its own database on the same file, so the old one is closed first.
        if (live)
            await(live->close());
        live.reset();
    }
}

TEST_F(RepairDialogTest, NoDatabaseYetIsOnlyInformation)
{
    DataRepairDialog* d = open(false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(texts(*d),
        (QStringList { QStringLiteral("Settings file: sound"),
            QStringLiteral("Database: none yet, the app makes one"),
            QStringLiteral("Nothing damaged. Still failing? Contact support") }));
    EXPECT_EQ(d->lines()[1].mark, Mark::info);
    EXPECT_FALSE(d->restoreOffered());
    // Looking for a database must not create one as a side effect.
    EXPECT_FALSE(QFileInfo::exists(dbFile()));
}

TEST_F(RepairDialogTest, ASettingsFileThatDoesNotDecodeIsWrittenAgain)
{
    makeShopFile(dbFile(), QStringLiteral("a"));
    // Loaded here so that open() skips its own save, which would write good settings over the
    // damaged ones.
    settings = loadSettings();
    settings->setShopName(QStringLiteral("Shop"));
    // The earlier save has to be on disk before the file is spoiled, or it could land afterwards
    // and undo the damage.
    await(SafePrefsStore::instance()->settled());
    writeBytes(file(SafePrefsStore::defaultFileName()), "{ not json");
    DataRepairDialog* d = open(false);
    ASSERT_NE(d, nullptr);
    const auto lines = d->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].mark, Mark::fixed);
    EXPECT_EQ(lines[0].text, QStringLiteral("Settings file was damaged: written again"));
    EXPECT_EQ(texts(*d).last(), QStringLiteral("Repair complete."));
}

TEST_F(RepairDialogTest, ADamagedDatabaseWithoutACopyOffersTheOtherWays)
{
    // 4096 bytes of x have no SQLite header, so the file exists but cannot be opened as a
    // database.
    writeBytes(dbFile(), QByteArray(4096, 'x'));
    DataRepairDialog* d = open(false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(texts(*d),
        (QStringList { QStringLiteral("Settings file: sound"), QStringLiteral("The database is damaged") }));
    EXPECT_EQ(d->lines()[1].mark, Mark::bad);
    EXPECT_FALSE(d->lines()[1].detail.isEmpty());
    ASSERT_TRUE(d->restoreOffered());
    auto* none = d->findChild<QLabel*>(QStringLiteral("repairNoBackup"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("No good backup on this device."));
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("repairRestoreNewest")), nullptr);
    EXPECT_NE(d->findChild<QPushButton*>(QStringLiteral("repairPick")), nullptr);

    // A picked text file changes nothing.
    const QString text = file(QStringLiteral("notes.txt"));
    writeBytes(text, QByteArray("hello\n").repeated(50));
    press(d, QStringLiteral("repairPick"));
    auto* picker = qobject_cast<QFileDialog*>(dialog(QStringLiteral("backupOpenDialog")));
    ASSERT_NE(picker, nullptr);
    picker->selectFile(text);
    // QFileDialog makes accept() protected while QDialog has it public, so the call goes through
    // the base class and still reaches the override.
    static_cast<QDialog*>(picker)->accept();
    // Two lines stood there before, so the third one is the answer to the picked file.
    ASSERT_TRUE(spinUntil([&] { return texts(*d).size() == 3; }));
    EXPECT_EQ(texts(*d).last(), QStringLiteral("Not a usable QUV Tavlo backup"));
    EXPECT_TRUE(d->restoreOffered());
    EXPECT_EQ(readBytes(dbFile()), QByteArray(4096, 'x'));

    // Cancelling the empty start keeps everything; confirming moves the file aside.
    press(d, QStringLiteral("repairEmpty"));
    answer(false);
    EXPECT_TRUE(QFileInfo::exists(dbFile()));
    EXPECT_TRUE(d->restoreOffered());
    press(d, QStringLiteral("repairEmpty"));
    answer(true);
    ASSERT_TRUE(spinUntil([&] { return d->swapped() && !d->busy(); }));
    EXPECT_FALSE(QFileInfo::exists(dbFile()));
    // Skips the two checks and the refused file; only the lines of the empty start remain.
    EXPECT_EQ(texts(*d).mid(3),
        (QStringList {
            QStringLiteral("Started with an empty database"), QStringLiteral("Repair complete.") }));
    EXPECT_FALSE(d->restoreOffered());
    EXPECT_TRUE(closeWith(d));
}

TEST_F(RepairDialogTest, TheOfferedWaysShowWithoutScrolling)
{
    writeBytes(dbFile(), QByteArray(4096, 'x'));
    DataRepairDialog* d = open(false);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->restoreOffered());
    // Gives the layout time to settle, since the positions are measured next.
    spinFor(20);
    auto* area = d->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    for (const char* name : { "repairNoBackup", "repairPick", "repairEmpty", "repairKeptHint" }) {
        auto* w = d->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        // The widget's rectangle is moved into viewport coordinates, and contains() asks for all
        // of it, so a button cut off at the edge fails.
        const QRect shown(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown)) << name;
    }
}

TEST_F(RepairDialogTest, RestoringTheNewestCopyWhileTheAppRuns)
{
    writeBytes(dbFile(), QByteArray(4096, 'x'));
    settings = loadSettings();
    const QString folder = file(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("tavlo-backup-Shop-20260101-0900.sqlite"));
    makeShopFile(copy, QStringLiteral("good"));
    const QDateTime at(QDate(2026, 1, 1), QTime(9, 0));
    // The file time matches the date in the name, so the date shown is the same whichever of the
    // two it is taken from.
    setModified(copy, at);
    settings->setBackupDir(folder);
    // Both undo points belong to the database that is about to be replaced. Only the delete point
    // gets a real file, so its removal can be checked below.
    settings->setImportUndoPath(file(QStringLiteral("before-olvane-import.sqlite")));
    const QString deletePoint = file(QStringLiteral("before-delete.sqlite"));
    writeBytes(deletePoint, "x");
    settings->setDeleteUndo(deletePoint, QStringLiteral("sales"), QDateTime::currentDateTime());

    DataRepairDialog* d = open(true);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->restoreOffered());
    auto* date = d->findChild<QLabel*>(QStringLiteral("repairNewestDate"));
    ASSERT_NE(date, nullptr);
    // U+2066 and U+2069 isolate the date as left-to-right text, which keeps its parts in order
    // inside an Arabic sentence.
    const QString shown = QChar(0x2066) + QStringLiteral("2026-01-01 09:00") + QChar(0x2069);
    EXPECT_EQ(date->text(), shown);

    press(d, QStringLiteral("repairRestoreNewest"));
    QDialog* question = dialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->findChild<QWidget*>(), nullptr);
    answer(true);
    ASSERT_TRUE(spinUntil([&] { return d->swapped() && !d->busy(); }));
    EXPECT_EQ(steps, (QStringList { QStringLiteral("close"), QStringLiteral("reopen") }));
    EXPECT_EQ(texts(*d).mid(2),
        (QStringList { QStringLiteral("Database restored from the copy of ") + shown,
            QStringLiteral("Repair complete.") }));
    // `live` is now the object made by the reopen callback, and the marker written by
    // makeShopFile() shows that it reads the restored copy.
    EXPECT_EQ(await(live->metaGet(QStringLiteral("marker"))).value_or(QString()), QStringLiteral("good"));
    // The damaged file is moved aside under a new name, not deleted.
    EXPECT_FALSE(QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }).isEmpty());
    // Undoing an import or a delete would bring back a state from before the restore, so both
    // offers are withdrawn.
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(deletePoint));
    EXPECT_TRUE(closeWith(d));
}

TEST_F(RepairDialogTest, ALogSetAsideAtTheOpenIsOfferedBackWithItsCommits)
{
    const struct {
        const char* what;
        bool english;
        QString button, restored;
    } cases[] = {
        { "English", true, QStringLiteral("Bring back the last work"),
            QStringLiteral("The last work was brought back from the copy of ") },
        { "Arabic", false, QStringLiteral("استعادة آخر عمل"), QStringLiteral("استُعيد آخر عمل من نسخة ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second round must not meet the first round's database, log or other files with the
        // same beginning.
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        steps.clear();
        // A run ended without closing, its last commit in its log only; the log's record is gone,
        // so the open cannot take the log for the file's own and sets it aside.
        makeCrashedShop(dbFile(), file(QStringLiteral("scratch.sqlite")));
        QFile::remove(dbFile() + QStringLiteral("-wal.id"));

        DataRepairDialog* d = open(true, c.english ? english.get() : arabic.get());
        ASSERT_NE(d, nullptr);
        // Copied now, because after the swap `live` is a new object that has nothing set aside.
        const QString kept = live->keptAsideAtOpen();
        ASSERT_FALSE(kept.isEmpty());
        // Without its log the database is sound but lacks the last commit, so the marker still has
        // the older value.
        EXPECT_EQ(
            await(live->metaGet(QStringLiteral("marker"))), std::optional<QString>(QStringLiteral("old")));
        ASSERT_TRUE(d->lastWork().has_value());
        EXPECT_EQ(d->lastWork()->path, kept);
        ASSERT_TRUE(d->restoreOffered());
        const auto lines = d->lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2].mark, Mark::info);
        EXPECT_TRUE(lines[2].text.contains(QFileInfo(kept).fileName())) << lines[2].text.toStdString();
        // A sound file is offered nothing else.
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("repairEmpty")), nullptr);
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("repairPick")), nullptr);
        auto* button = d->findChild<QPushButton*>(QStringLiteral("repairLastWork"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.button);
        // Both files are read before the restore, to compare them with what is on disk afterwards.
        const QByteArray setFile = readBytes(kept);
        const QByteArray setLog = readBytes(kept + QStringLiteral("-wal"));

        press(d, QStringLiteral("repairLastWork"));
        answer(true);
        ASSERT_TRUE(spinUntil([&] { return d->swapped() && !d->busy(); }));
        EXPECT_EQ(steps, (QStringList { QStringLiteral("close"), QStringLiteral("reopen") }));
        const QString date = ltrIsolate(Fmt::dateTime(d->lastWork()->time));
        EXPECT_TRUE(texts(*d).contains(c.restored + date)) << texts(*d).join(u'|').toStdString();
        // This value was only in the log, so finding it proves that the copy was restored together
        // with its log.
        EXPECT_EQ(await(live->metaGet(QStringLiteral("marker"))),
            std::optional<QString>(QStringLiteral("old-in-wal")));
        EXPECT_TRUE(live->keptAsideAtOpen().isEmpty());
        // The restore works from a copy: the files set aside stay byte for byte the same, so the
        // work is still there if the swap goes wrong.
        EXPECT_EQ(readBytes(kept), setFile);
        EXPECT_EQ(readBytes(kept + QStringLiteral("-wal")), setLog);
        EXPECT_TRUE(closeWith(d));
        await(live->close());
        live.reset();
    }
}

TEST_F(RepairDialogTest, ASwapReopensTheFileWhateverFailedBeforeAndShowsTheFirstFailure)
{
    const struct {
        const char* what;
        bool closeFails;
        bool reopenFails;
        const char* shown;
        bool restored;
    } cases[] = {
        { "the close fails: nothing is restored", true, false, "close refused", false },
        { "the reopen fails after the restore", false, true, "reopen refused", true },
        { "both fail: the close's failure is told", true, true, "close refused", false },
    };
    for (const auto& c : cases) {
        // The second case really restores the database, so each round damages the file again and
        // loads fresh settings.
        writeBytes(dbFile(), QByteArray(4096, 'x'));
        settings = loadSettings();
        const QString folder = file(QStringLiteral("backups"));
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(QStringLiteral("tavlo-backup-Shop-20260101-0900.sqlite"));
        makeShopFile(copy, QStringLiteral("good"));
        settings->setBackupDir(folder);
        closeFails = c.closeFails;
        reopenFails = c.reopenFails;
        steps.clear();

        DataRepairDialog* d = open(true);
        ASSERT_NE(d, nullptr) << c.what;
        ASSERT_TRUE(d->restoreOffered()) << c.what;
        press(d, QStringLiteral("repairRestoreNewest"));
        answer(true);
        // Waits for the two steps and not for swapped(), which stays false in all three cases.
        ASSERT_TRUE(spinUntil([&] { return steps.size() == 2 && !d->busy(); })) << c.what;
        EXPECT_EQ(steps, (QStringList { QStringLiteral("close"), QStringLiteral("reopen") })) << c.what;
        // When both callbacks fail, the first failure is told, since the later one would hide the
        // cause.
        EXPECT_EQ(texts(*d).last(), QStringLiteral("The repair could not finish: ") + QLatin1String(c.shown))
            << c.what;
        EXPECT_EQ(d->lines().back().mark, Mark::bad) << c.what;
        EXPECT_FALSE(d->swapped()) << c.what;
        // Compares two truths: the file still holds the damaged bytes exactly when nothing was
        // restored. In the second case it was replaced, although the repair as a whole counts as
        // failed.
        EXPECT_EQ(readBytes(dbFile()) == QByteArray(4096, 'x'), !c.restored) << c.what;
        EXPECT_FALSE(closeWith(d)) << c.what;
        // After a refused close the database is still open here, so it has to be closed before the
        // next round rewrites its file.
        if (live)
            await(live->close());
        live.reset();
    }
}

} // namespace
} // namespace tavlo::test
