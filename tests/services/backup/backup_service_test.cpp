/*
 * Tests how BackupService names backups, trims old ones, writes automatic ones and puts another
 * file in the live database's place, and how DataRepair::restoreFromFile guards that step. The
 * naming and trimming tests work on strings alone; the others use real SQLite files in a temporary
 * support folder and tell them apart by the marker in their meta store. AutoBackupTest keeps a
 * live database open and reads the outcome from the settings and the diagnostic log. The hooks
 * renameFile and onAutoFailure are static, so a test that sets one must have it put back before
 * the next test runs.
 */
#include "services/backup/backup_files.h"
#include "services/diag_lines.h"
#include "tavlo/db/file_replace.h"
#include "tavlo/db/schema/newer_database_exception.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text_kind.h"

#include <QDateTime>

#include <set>

namespace tavlo::test {
namespace {

// A run of characters that a name may not hold becomes a single underscore: the " / " before the 2
// gives one "_", and the "é-Ü" that ends "Café-Ü" gives "Caf_". An empty shop name drops its part
// together with the hyphen, while a name of blanks is not treated as empty and yields "_".
TEST(BackupFileName, CleansTheShopNameAndStampsTheMinute)
{
    // Second 59 shows that the stamp cuts the seconds off and does not round: 07:05:59 becomes
    // 0705, not 0706.
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 5, 59));
    const struct {
        QString shop;
        QString name;
    } cases[] = {
        { QStringLiteral("متجر الورد / 2"),
            QStringLiteral("tavlo-backup-متجر_الورد_2-20260304-0705.sqlite") },
        { QString(), QStringLiteral("tavlo-backup-20260304-0705.sqlite") },
        { QStringLiteral("   "), QStringLiteral("tavlo-backup-_-20260304-0705.sqlite") },
        { QStringLiteral("Café-Ü"), QStringLiteral("tavlo-backup-Caf_-20260304-0705.sqlite") },
        { QStringLiteral("a_b..c"), QStringLiteral("tavlo-backup-a_b_c-20260304-0705.sqlite") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupService::fileName(c.shop, at), c.name) << c.shop.toStdString();
}

// The shop part is limited by its UTF-8 length, not by its number of characters: 120 bytes hold 60
// Arabic letters of two bytes or 120 Latin ones. With the prefix (13 bytes), the stamp and suffix
// (21) and ".part-journal" (13), the longest name here takes 167 bytes.
TEST(BackupFileName, LongAndInvisibleShopNamesMakeNamesTheFileSystemTakes)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 5));
    const QString stamp = QStringLiteral("-20260304-0705.sqlite");
    const QString meem(QChar(0x0645));
    const struct {
        const char* what;
        QString shop;
        QString name;
    } cases[] = {
        { "200 Arabic letters", meem.repeated(200),
            QStringLiteral("tavlo-backup-") + meem.repeated(60) + stamp },
        { "300 Latin letters", QString(300, u'a'),
            QStringLiteral("tavlo-backup-") + QString(120, u'a') + stamp },
        // Cut at a letter: 59 Arabic letters and one Latin take 119 bytes, the next letter would not fit.
        { "cut between scripts", meem.repeated(59) + QStringLiteral("b") + meem.repeated(5),
            QStringLiteral("tavlo-backup-") + meem.repeated(59) + QStringLiteral("b") + stamp },
        { "direction marks", QStringLiteral("\u200Fمتجر\u061C\u200E"),
            QStringLiteral("tavlo-backup-_متجر_") + stamp },
        { "controls", QStringLiteral("Shop\n\t\u0007One"), QStringLiteral("tavlo-backup-Shop_One") + stamp },
        { "isolates only", QStringLiteral("\u2067\u2069"), QStringLiteral("tavlo-backup-_") + stamp },
    };
    for (const auto& c : cases) {
        const QString name = BackupService::fileName(c.shop, at);
        EXPECT_EQ(name, c.name) << c.what;
        // Room for the copy's working names (".part", "-journal") inside 255 bytes.
        EXPECT_LE((name + QStringLiteral(".part-journal")).toUtf8().size(), 255) << c.what;
        // The direction marks and isolates in the table are of category Other_Format, and the
        // newline, tab and bell are Other_Control. They must turn into underscores like other
        // refused characters, or two names that look the same could differ on disk.
        for (const QChar ch : name)
            EXPECT_TRUE(ch.category() != QChar::Other_Format && ch.category() != QChar::Other_Control)
                << c.what;
    }
}

// Backups named for minute `n` of a fixed day, oldest first.
QStringList backupNames(const QString& shop, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i) {
        // One minute per step, so `i` = 20 gives the stamp 20260101-0020. QTime wraps at midnight,
        // so `i` has to stay below 1440 for a later index to mean a later stamp.
        const QDateTime at(QDate(2026, 1, 1), QTime(0, 0).addSecs(60 * i));
        out << BackupService::fileName(shop, at);
    }
    return out;
}

// Ten files stay, the one just written among them. Twelve older backups and a new one make 13, so
// minutes 0 to 2 go; ten older ones and a new one make 11, so a single file goes. The order must
// come from the stamp inside the name, because sorting whole names would put "Alpha" before every
// "Zeta" whatever their age.
TEST(BackupRetention, KeepsTheTenNewestByStampAndNeverTheNewOne)
{
    const struct {
        const char* what;
        QStringList older;
        QString written;
        QStringList dropped;
    } cases[] = {
        { "one shop name", backupNames("Shop", 0, 12), backupNames("Shop", 20, 1)[0],
            backupNames("Shop", 0, 3) },
        // Under a name that sorts earlier the new backup is still the newest.
        { "renamed shop", backupNames("Zeta", 0, 10), backupNames("Alpha", 20, 1)[0],
            backupNames("Zeta", 0, 1) },
        { "name removed", backupNames("Shop", 0, 10), backupNames(QString(), 20, 1)[0],
            backupNames("Shop", 0, 1) },
        // A clock set back: the new backup carries an older stamp and is kept all the same.
        { "clock set back", backupNames("Shop", 10, 10), backupNames("Shop", 0, 1)[0],
            backupNames("Shop", 10, 1) },
        { "room left", backupNames("Shop", 0, 5), backupNames("Shop", 20, 1)[0], {} },
    };
    for (const auto& c : cases) {
        QStringList files = c.older;
        files << c.written;
        // `written` is passed besides being in the list, since its stamp alone can't protect it:
        // in the clock case it is minute 0 against minutes 10 to 19, and minute 10 is dropped in
        // its place.
        QStringList drops = BackupService::retentionDrops(files, c.written);
        // Sorted because the test fixes which files are dropped, not the order in which they are
        // returned.
        drops.sort();
        EXPECT_EQ(drops, c.dropped) << c.what;
    }
}

// Adds an open live database marked "live", a diagnostic log in the support folder and a fixed
// settings clock to the base fixture. Tests pass `database.get()` to BackupService, so the fixture
// keeps ownership and the object has to outlive each awaited backup.
class AutoBackupTest : public BackupTest {
protected:
    void SetUp() override
    {
        // The base goes first: it sets the support folder from which live() takes its path, and it
        // loads the settings whose clock is set below.
        BackupTest::SetUp();
        Diag::initAt(dir.path());
        makeShopFile(live(), QStringLiteral("live"));
        database = std::make_unique<db::AppDatabase>(live());
        settings->setClock([] { return QDateTime(QDate(2026, 2, 1), QTime(9, 0)); });
    }
    void TearDown() override
    {
        // The database and the log are closed while the support folder is still set, before the
        // base resets it. One test closes the database itself, so this can be a second close,
        // which must do no harm.
        await(database->close());
        Diag::close();
        BackupTest::TearDown();
    }
    std::unique_ptr<db::AppDatabase> database;
};

// Twelve old backups and the new one make 13, so the three oldest "Zeta" files go and nine stay
// beside the new "Alpha" one. The old files hold just the text "old", so trimming has to go by
// their names and can't depend on opening them.
TEST_F(AutoBackupTest, AfterARenameTheNewBackupStaysAndTheOldestGoes)
{
    const QString folder = file(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    const QStringList old = backupNames(QStringLiteral("Zeta"), 0, 12);
    for (const QString& name : old)
        writeBytes(QDir(folder).filePath(name), "old");
    // Each of these misses one condition for being trimmed: the case of the suffix, the name's
    // prefix, or lying directly in the folder. Two carry a stamp of 2020, older than the real
    // backups, so a looser match would delete them first.
    const QStringList strangers { QStringLiteral("tavlo-backup-Zeta-20200101-0000.SQLITE"),
        QStringLiteral("notes.sqlite"), QStringLiteral("sub/tavlo-backup-Zeta-20200101-0000.sqlite") };
    for (const QString& name : strangers)
        writeBytes(QDir(folder).filePath(name), "keep");

    await(BackupService(database.get()).autoBackup(folder, settings.get(), QStringLiteral("Alpha")));

    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(QStringLiteral("tavlo-backup")) && name.endsWith(QStringLiteral(".sqlite")))
            left << name;
    }
    ASSERT_EQ(left.size(), 10) << left.join(u' ').toStdString();
    // The list is in name order and "Alpha" sorts before "Zeta", so the first entry is the new
    // backup and the rest line up with `old` from index 3 on.
    const QString fresh = left.first();
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("tavlo-backup-Alpha-")));
    EXPECT_EQ(shopMarker(QDir(folder).filePath(fresh)), QStringLiteral("live"));
    EXPECT_EQ(left.mid(1), old.mid(3));
    for (const QString& name : strangers)
        EXPECT_EQ(readBytes(QDir(folder).filePath(name)), "keep") << name.toStdString();
    EXPECT_TRUE(settings->backupOkAt().has_value());
    EXPECT_FALSE(settings->backupFailedAt().has_value());
    EXPECT_EQ(diagLines(dir.path(), QStringLiteral("backup")),
        QStringList { QStringLiteral("auto backup ok: ") + QDir(folder).filePath(fresh) });
}

// The awaits stand outside any try block, so an exception that got out of autoBackup would fail
// the test by itself. A failure must show in the settings and in the log instead, and must leave
// the time of the last good backup alone.
TEST_F(AutoBackupTest, FailuresAreRecordedAndNeverRaised)
{
    settings->recordBackup(true);
    const std::optional<QDateTime> okBefore = settings->backupOkAt();
    // The clock moves on a day, so a success time taken from it by mistake would differ from
    // `okBefore`.
    settings->setClock([] { return QDateTime(QDate(2026, 2, 2), QTime(9, 0)); });

    // Blanks only: nothing at all.
    await(BackupService(database.get()).autoBackup(QStringLiteral("   "), settings.get(), QString()));
    EXPECT_FALSE(settings->backupFailedAt().has_value());
    EXPECT_TRUE(diagLines(dir.path(), QStringLiteral("backup")).isEmpty());

    // A folder that cannot be made (its parent is a file), as a drive that is gone.
    writeBytes(file(QStringLiteral("plain")), "x");
    const QString gone = file(QStringLiteral("plain/backups"));
    await(BackupService(database.get()).autoBackup(gone, settings.get(), QString()));
    EXPECT_EQ(settings->backupOkAt(), okBefore);
    ASSERT_TRUE(settings->backupFailedAt().has_value());
    EXPECT_FALSE(settings->backupFailedWhy().isEmpty());
    const QStringList lines = diagLines(dir.path(), QStringLiteral("backup"));
    // Exactly one line: the blank folder before it added none, and the failure is logged once.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("auto backup FAILED into \"") + gone + QStringLiteral("\": ")));

    // A closed database fails the copy the same way.
    await(database->close());
    await(BackupService(database.get()).autoBackup(file(QStringLiteral("b2")), settings.get(), QString()));
    // One more line than before, so the failed copy was logged too, while the success time below
    // is still the first one.
    EXPECT_EQ(diagLines(dir.path(), QStringLiteral("backup")).size(), 2);
    EXPECT_EQ(settings->backupOkAt(), okBefore);
}

// 150 Arabic letters are 300 bytes, more than a file name of 255 bytes can hold, so this backup
// works only if the name is cut before the file is made.
TEST_F(AutoBackupTest, ALongShopNameStillBacksUpAndCutOffCopiesAreCleared)
{
    const QString folder = file(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // What copies cut off by a crash left: the part and SQLite's journal of it.
    const QString stale = QDir(folder).filePath(QStringLiteral("tavlo-backup-old-20200101-0000.sqlite"));
    // The leftovers belong to another shop name and date than the backup about to be made, so
    // clearing has to find them by their suffixes and not by the new file's name.
    writeBytes(stale + QStringLiteral(".part"), "part");
    writeBytes(stale + QStringLiteral(".part-journal"), "journal");

    await(BackupService(database.get()).autoBackup(folder, settings.get(), QString(150, QChar(0x0645))));

    ASSERT_TRUE(settings->backupOkAt().has_value());
    EXPECT_FALSE(settings->backupFailedAt().has_value()) << settings->backupFailedWhy().toStdString();
    const QStringList left = QDir(folder).entryList(QDir::Files);
    // One file covers two things: both leftovers are gone, and the new copy left no working file
    // of its own behind.
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_EQ(shopMarker(QDir(folder).filePath(left[0])), QStringLiteral("live"));
}

// The first backup fails and the second succeeds, and one call is expected. The later success must
// also leave the recorded failure time and reason in place, as both are compared with the call
// afterwards.
TEST_F(AutoBackupTest, AFailureIsToldToTheShellOnce)
{
    std::vector<std::pair<QDateTime, QString>> told;
    BackupService::onAutoFailure
        = [&](const QDateTime& at, const QString& why) { told.emplace_back(at, why); };
    writeBytes(file(QStringLiteral("plain")), "x");
    await(BackupService(database.get())
              .autoBackup(file(QStringLiteral("plain/backups")), settings.get(), QString()));
    await(BackupService(database.get()).autoBackup(file(QStringLiteral("good")), settings.get(), QString()));
    // The hook holds a reference to the local `told`, so it is cleared before the function can
    // return. It has to come before the ASSERT below, which returns at once when it fails.
    BackupService::onAutoFailure = nullptr;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, settings->backupFailedAt());
    EXPECT_EQ(told[0].second, settings->backupFailedWhy());
}

// The live database is open and marked "live" during the copy, so reading "other" from the single
// backup proves that the path given as the last argument was used as the source.
TEST_F(AutoBackupTest, CopiesAGivenFileInsteadOfTheLiveDatabase)
{
    const QString other = file(QStringLiteral("other.sqlite"));
    makeShopFile(other, QStringLiteral("other"));
    const QString folder = file(QStringLiteral("backups"));
    await(BackupService(database.get()).autoBackup(folder, settings.get(), QString(), other));
    const QStringList left = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(shopMarker(QDir(folder).filePath(left[0])), QStringLiteral("other"));
}

// Tests here may point the static renameFile at a function that throws. TearDown puts the real one
// back even after a failed ASSERT, which leaves the test body early; otherwise later tests would
// inherit the failing rename.
class ReplaceTest : public BackupTest {
protected:
    void TearDown() override
    {
        BackupService::renameFile = &db::replaceFileAtomically;
        BackupTest::TearDown();
    }
};

// The refusal has to come before the live file or its staged ".incoming" copy is touched. Files
// without a full SQLite header are refused as a format error, whereas a well-formed file with
// schema version 12 is reported with both numbers, 12 found and 11 supported.
TEST_F(ReplaceTest, RefusesFilesThatAreNotThisProgramsAndChangesNothing)
{
    makeShopFile(live(), QStringLiteral("live"));
    const QByteArray before = readBytes(live());
    QByteArray otherHeader(100, 'a');
    const QString newer = file(QStringLiteral("newer.sqlite"));
    makeVersionedFile(newer, 12);
    // The cases fail at different points: too short for the 16-byte signature, long enough with
    // the wrong signature, and the right signature with 20 bytes after it, 36 in total, where a
    // SQLite header takes 100.
    const struct {
        const char* what;
        QByteArray bytes;
        bool newerSchema;
    } cases[] = {
        { "ten bytes", QByteArray(10, 's'), false },
        { "text", QByteArray("name,qty\nbread,2\n").repeated(10), false },
        { "other header", otherHeader, false },
        { "header cut short", QByteArray("SQLite format 3").append('\0').append(20, 'x'), false },
        { "newer schema", readBytes(newer), true },
    };
    for (const auto& c : cases) {
        const QString source = file(QStringLiteral("source"));
        writeBytes(source, c.bytes);
        try {
            BackupService::replaceDatabaseFileNow(source, live());
            ADD_FAILURE() << c.what << " was taken";
        } catch (const db::NewerDatabaseException& e) {
            EXPECT_TRUE(c.newerSchema) << c.what;
            EXPECT_EQ(e.foundVersion(), 12);
            EXPECT_EQ(e.supportedVersion(), 11);
        } catch (const KindedError& e) {
            EXPECT_FALSE(c.newerSchema) << c.what;
            EXPECT_EQ(e.kind(), ErrorKind::format);
            EXPECT_EQ(e.message(), QStringLiteral("not a SQLite file"));
        }
        EXPECT_EQ(readBytes(live()), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(live() + QStringLiteral(".incoming"))) << c.what;
    }
}

// A -wal of the old database left beside the new file could be replayed into it at the next open
// and mix old pages with new ones, so the journal files must go together with the file they belong
// to.
TEST_F(ReplaceTest, TheJournalFilesOfTheOldFileGoAndTheNewDataStandsAlone)
{
    makeCrashedShop(live(), file(QStringLiteral("scratch.sqlite")));
    const QString source = file(QStringLiteral("new.sqlite"));
    makeShopFile(source, QStringLiteral("new"));

    await(BackupService::replaceDatabaseFile(source));

    // Looked for before shopMarker opens the live file, since that open can make journal files of
    // its own.
    for (const QString& suffix :
        { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") })
        EXPECT_FALSE(QFileInfo::exists(live() + suffix)) << suffix.toStdString();
    EXPECT_FALSE(QFileInfo::exists(live() + QStringLiteral(".incoming")));
    EXPECT_EQ(shopMarker(live()), QStringLiteral("new"));
}

TEST_F(ReplaceTest, AFailedRenameLeavesTheLiveDatabaseAsItWas)
{
    makeCrashedShop(live(), file(QStringLiteral("scratch.sqlite")));
    const QString source = file(QStringLiteral("new.sqlite"));
    makeShopFile(source, QStringLiteral("new"));
    // Stands for a disk error at the last step, after the source has been accepted and staged.
    BackupService::renameFile
        = [](const QString&, const QString&) { throw AppError(QStringLiteral("disk says no")); };

    EXPECT_THROW(await(BackupService::replaceDatabaseFile(source)), AppError);

    // Staged copy left in place; the old data, with what its journal held, still opens.
    EXPECT_TRUE(QFileInfo::exists(live() + QStringLiteral(".incoming")));
    // Reading "old-in-wal" and not "old" shows that the -wal was still there. The journal files
    // may therefore go only once the rename has succeeded; removing them first would lose the last
    // commits whenever it fails.
    EXPECT_EQ(shopMarker(live()), QStringLiteral("old-in-wal"));
}

// swapDatabase must close first, and must reopen even when the replacement throws, or the program
// would be left without a database. The error still has to reach the caller after the reopening.
TEST_F(ReplaceTest, ASwapReopensWhetherOrNotTheFileWasReplaced)
{
    makeShopFile(live(), QStringLiteral("old"));
    const QString good = file(QStringLiteral("good.sqlite"));
    makeShopFile(good, QStringLiteral("new"));
    const QString text = file(QStringLiteral("notes.txt"));
    writeBytes(text, QByteArray("hello").repeated(40));

    std::unique_ptr<db::AppDatabase> current;
    QStringList steps;
    auto open = [&] {
        current = std::make_unique<db::AppDatabase>(live());
        await(db::probeOpen(*current));
    };
    open();
    auto close = [&] {
        steps << QStringLiteral("close");
        return current->close();
    };
    auto reopen = [&] {
        // Whether the file exists is noted before open(), because opening creates a missing file
        // and would hide the loss. "reopen:1" therefore means that the live file was in place at
        // that moment.
        steps << QStringLiteral("reopen:") + QString::number(QFileInfo::exists(live()));
        open();
        return QtFuture::makeReadyFuture();
    };
    // The good copy comes last because it changes the live file for good; the three cases before
    // it depend on the marker still being "old".
    const struct {
        const char* what;
        QString source;
        bool renameFails;
        bool fails;
        QString marker;
    } cases[] = {
        { "not a database", text, false, true, QStringLiteral("old") },
        { "missing file", file(QStringLiteral("gone.sqlite")), false, true, QStringLiteral("old") },
        { "rename fails", good, true, true, QStringLiteral("old") },
        { "good copy", good, false, false, QStringLiteral("new") },
    };
    for (const auto& c : cases) {
        steps.clear();
        // Set anew for each case, so the throwing rename of one case does not carry over into the
        // next.
        BackupService::renameFile = c.renameFails
            ? std::function<void(const QString&, const QString&)>(
                [](const QString&, const QString&) { throw AppError(QStringLiteral("disk says no")); })
            : &db::replaceFileAtomically;
        bool failed = false;
        try {
            await(BackupService::swapDatabase(c.source, close, reopen));
        } catch (const AppError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.what;
        EXPECT_EQ(steps, (QStringList { QStringLiteral("close"), QStringLiteral("reopen:1") })) << c.what;
        EXPECT_EQ(await(current->metaGet(QStringLiteral("marker"))).value_or(QString()), c.marker) << c.what;
    }
    await(current->close());
}

// The two bad files are refused before `close` is called, so the running database is not
// disturbed: the count stays 0, the live bytes are equal and the undo path is kept. The good file
// then goes through one close, the old data is set aside, and the undo path is emptied, as it
// refers to data that is no longer live.
TEST_F(ReplaceTest, RestoreFromFileChecksTheWholeFileAndKeepsTheCurrentOneAside)
{
    makeShopFile(live(), QStringLiteral("old"));
    const QString good = file(QStringLiteral("good.sqlite"));
    makeShopFile(good, QStringLiteral("new"));
    // A valid header over a file cut off half way.
    const QString cut = file(QStringLiteral("cut.sqlite"));
    // The header is whole, so a check of the header alone would accept this file; the missing
    // pages show only when the whole file is checked.
    writeBytes(cut, readBytes(good).left(int(QFileInfo(good).size() / 2)));
    const QString newer = file(QStringLiteral("newer.sqlite"));
    makeVersionedFile(newer, 12);
    settings->setImportUndoPath(file(QStringLiteral("before-olvane-import.sqlite")));

    int closes = 0;
    // Nothing holds the live file open here, so `close` just counts its calls and `reopen` does
    // nothing.
    auto close = [&] {
        ++closes;
        return QtFuture::makeReadyFuture();
    };
    auto reopen = [] { return QtFuture::makeReadyFuture(); };
    const QByteArray before = readBytes(live());
    for (const QString& refused : { cut, newer }) {
        EXPECT_THROW(await(DataRepair::restoreFromFile(refused, settings.get(), close, reopen)), KindedError);
        EXPECT_EQ(readBytes(live()), before);
    }
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(settings->importUndoPath().isEmpty());

    await(DataRepair::restoreFromFile(good, settings.get(), close, reopen));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shopMarker(live()), QStringLiteral("new"));
    const QStringList aside
        = QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }, QDir::Files);
    // The pattern also matches journal files beside the main one. The live file was closed
    // properly before the restore, so a single entry is expected.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(shopMarker(file(aside[0])), QStringLiteral("old"));
    EXPECT_TRUE(settings->importUndoPath().isEmpty());
}

} // namespace
} // namespace tavlo::test
