/*
 * Exercises the backup-folder check on real folders in a temporary directory, at two levels.
 * HwFolderProbe is called directly to see what it finds on disk, while the fixture's check helper
 * goes through the settings and turns the findings into a state and issue signatures. Files and
 * folders get chosen modification times, because both the age of a backup and the trace of a write
 * are read from them. Two clocks are involved: the probe's decides how old a backup looks, and the
 * one given to the settings stamps recorded successes and failures.
 */
#include "tavlo/devices/hw_check.h"

#include "devices/hw_check_fixture.h"
#include "tavlo/devices/hw_folder_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavlo {
namespace {

using test::await;

// Makes the file, or empties one that is there, and gives it the wanted modification time. False
// means that opening, flushing or stamping failed, so callers assert on it.
bool touchFile(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("x");
    // Written out first: a later flush would stamp the file with the time of that write.
    return file.flush() && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Sets a folder's own modification time, which every file made or removed in it moves on.
bool setFolderTime(const QString& path, qint64 secs)
{
    // utimes takes the access time first and the modification time second. Both are whole seconds,
    // which is why the tests compare folder times in seconds.
    const timeval times[2] = { { secs, 0 }, { secs, 0 } };
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// A new QFileInfo for each call, because one that is kept may answer from its cache and miss a
// write made in between.
QDateTime folderTime(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// Keeps the folders under test in a root apart from the fixture's settings and log directories, so
// that writing a log line cannot move a folder's modification time.
class HwFolderCheckTest : public test::HwCheckFixture {
protected:
    QString folder(const QString& name)
    {
        // Parents are made too, and a folder that already exists counts as success. The helper
        // returns a value, so it can use EXPECT_TRUE but not ASSERT_TRUE, which needs a void
        // function.
        const QString path = _root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    QTemporaryDir _root;
};

TEST_F(HwFolderCheckTest, TheProbeFindsTheNewestBackupAndWritesOnlyWhenAsked)
{
    const QString dir = folder(QStringLiteral("backups"));
    // The 250 ms make the comparison below fail if the probe cut file times to whole seconds.
    const QDateTime base(QDate(2024, 5, 1), QTime(10, 0, 0, 250));
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/tavlo-backup-20240501-1000.sqlite"), base));
    ASSERT_TRUE(
        touchFile(dir + QStringLiteral("/tavlo-backup-My_Shop-20240503-0900.sqlite"), base.addDays(2)));
    // Newer, but no automatic backup.
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/tavlo-backup-20240509.txt"), base.addDays(8)));
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/tavlo.sqlite"), base.addDays(8)));
    // The right words and ending, but the name does not begin with the backup prefix.
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/my-tavlo-backup.sqlite"), base.addDays(8)));
    // The name fits a backup exactly, and as it is made now it is newer than all the dated files;
    // it must be passed over because it is a folder.
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("tavlo-backup-folder.sqlite")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/old")));
    // A fitting name and the latest of the set times, yet one level down: the search must not go
    // into subfolders.
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/old/tavlo-backup-20240510-1000.sqlite"), base.addDays(9)));

    // No write was asked for, so writable stays without a value, which differs from false, the
    // answer of a write that was tried and failed.
    const HwFolder quick = HwFolderProbe::probe(dir, false, 1);
    EXPECT_TRUE(quick.exists);
    EXPECT_TRUE(quick.driveExists);
    EXPECT_FALSE(quick.writable.has_value());
    ASSERT_TRUE(quick.newest.has_value());
    // The time comes from the file, not its name: the name says 09:00 on 3 May, the expected value
    // is 10:00:00.250 that day.
    EXPECT_EQ(*quick.newest, base.addDays(2));

    // Hidden entries are listed as well, since the test file's name starts with a dot and a
    // leftover would otherwise go unnoticed.
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const HwFolder full = HwFolderProbe::probe(dir, true, 1718000000123);
    EXPECT_EQ(full.writable, true);
    EXPECT_EQ(full.newest, quick.newest);
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
        << "the test file is gone again";
    EXPECT_EQ(HwFolderProbe::checkFileName(1718000000123), ".quv-tavlo-check-1718000000123.tmp");

    const HwFolder empty = HwFolderProbe::probe(folder(QStringLiteral("empty")), true, 2);
    // The fields are exists, driveExists, writable and newest. An empty folder can be written but
    // has no newest backup; for an absent one no write is tried, even though it was asked for.
    EXPECT_EQ(empty, (HwFolder { true, true, true, std::nullopt }));
    const HwFolder absent = HwFolderProbe::probe(_root.filePath(QStringLiteral("not/yet")), true, 3);
    EXPECT_EQ(absent, (HwFolder { false, true, std::nullopt, std::nullopt }));
}

TEST_F(HwFolderCheckTest, AQuickCheckLooksWithoutWritingAndAFullOneTriesAWrite)
{
    const QString dir = folder(QStringLiteral("backups"));
    // Spaces around the path are put there on purpose; the result's setting must be the bare path.
    settings->setBackupDir(QStringLiteral("  ") + dir + QStringLiteral(" "));
    // A time long past, so that any file made or removed in the folder moves it visibly. It has to
    // be set after the folder is made and before the first check.
    ASSERT_TRUE(setFolderTime(dir, 1000000000));
    const QStringList logBefore = logLines();
    const HwResult quick = check(HwDevice::backupFolder, true);
    EXPECT_EQ(quick.state, HwState::reachable);
    EXPECT_EQ(sigs(quick), QStringList { QStringLiteral("backupNone") });
    EXPECT_EQ(quick.setting, dir);
    EXPECT_TRUE(quick.actions.empty());
    EXPECT_EQ(folderTime(dir).toSecsSinceEpoch(), 1000000000) << "nothing was written into the folder";
    EXPECT_EQ(logLines(), logBefore);

    // Same folder, same issue, but now the folder's time moves on and a line goes to the log,
    // neither of which the quick check may do.
    const HwResult full = check(HwDevice::backupFolder, false);
    EXPECT_EQ(sigs(full), QStringList { QStringLiteral("backupNone") });
    EXPECT_GT(folderTime(dir).toSecsSinceEpoch(), 1000000000) << "the test file came and went";
    EXPECT_EQ(hwLines().last(), QStringLiteral("backupFolder: reachable [%1] backupNone").arg(dir));

    // A setting of nothing but spaces counts as no backup folder at all.
    settings->setBackupDir(QStringLiteral("   "));
    EXPECT_EQ(check(HwDevice::backupFolder).state, HwState::off);
}

TEST_F(HwFolderCheckTest, AFolderThatCannotBeWrittenFailsOnlyTheFullCheck)
{
    QString dir;
    if (::geteuid() == 0) {
        // Permissions do not stop root; the kernel's process folder takes no files from anyone.
        dir = QStringLiteral("/proc");
    } else {
        dir = folder(QStringLiteral("locked"));
        // Reading and entering stay allowed, so the folder can still be looked at and only the
        // write fails.
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    }
    settings->setBackupDir(dir);
    const HwResult full = check(HwDevice::backupFolder, false);
    EXPECT_EQ(full.state, HwState::fail);
    EXPECT_EQ(sigs(full), QStringList { QStringLiteral("folderReadOnly(path=%1)").arg(dir) });
    // Without trying a write the check cannot know about the lock, so it reports just the lack of
    // backups.
    const HwResult quick = check(HwDevice::backupFolder, true);
    EXPECT_EQ(quick.state, HwState::reachable);
    EXPECT_EQ(sigs(quick), QStringList { QStringLiteral("backupNone") });
    // Gives the owner write permission back before the temporary root is cleaned up. The checks
    // above use EXPECT, so this is reached even when one of them fails.
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(dir).constData(), 0755);
}

TEST_F(HwFolderCheckTest, TheNewestBackupIsRecentForSevenDaysOnTheClock)
{
    const QString dir = folder(QStringLiteral("backups"));
    settings->setBackupDir(dir);
    const QDateTime made(QDate(2024, 3, 20), QTime(23, 30, 0, 500));
    ASSERT_TRUE(touchFile(dir + QStringLiteral("/tavlo-backup-20240320-2330.sqlite"), made));
    const QString at = Settings::isoText(made);
    struct Case {
        qint64 afterMs;
        HwState state;
        QString issue;
    };
    const qint64 week = 7LL * 24 * 3600 * 1000;
    // The limit belongs to the good side: at exactly 604,800,000 ms the backup is still recent,
    // one millisecond later it is old. Days are cut, not rounded: 1,209,599,999 ms is just short
    // of 14 days and shows as 13.
    for (const Case& c : { Case { 0, HwState::ok, QStringLiteral("backupLast(at=%1)").arg(at) },
             Case { week, HwState::ok, QStringLiteral("backupLast(at=%1)").arg(at) },
             Case { week + 1, HwState::warn, QStringLiteral("backupOld(days=7,at=%1)").arg(at) },
             Case { 2 * week - 1, HwState::warn, QStringLiteral("backupOld(days=13,at=%1)").arg(at) } }) {
        // The clock refers to the case of this round, so the check has to finish before the loop
        // moves on; check waits for its result.
        probe.clock = [&] { return made.addMSecs(c.afterMs); };
        const HwResult result = check(HwDevice::backupFolder, true);
        EXPECT_EQ(result.state, c.state) << c.afterMs;
        EXPECT_EQ(sigs(result), QStringList { c.issue }) << c.afterMs;
    }
}

TEST_F(HwFolderCheckTest, AFailureRecordedAfterTheLastSuccessStandsUntilTheNextSuccess)
{
    const QString dir = folder(QStringLiteral("backups"));
    settings->setBackupDir(dir);
    // The probe's clock is left alone here, so the file needs the present time to count as recent.
    // The clock set below only dates the recorded results.
    ASSERT_TRUE(
        touchFile(dir + QStringLiteral("/tavlo-backup-20240320-2330.sqlite"), QDateTime::currentDateTime()));
    QDateTime now(QDate(2024, 3, 21), QTime(8, 0));
    settings->setClock([&] { return now; });

    // Both records carry 08:00:00. The failure has to be strictly later than the success to count,
    // whatever the order of the calls.
    settings->recordBackup(true);
    settings->recordBackup(false, QStringLiteral("disk full"));
    EXPECT_EQ(check(HwDevice::backupFolder, true).state, HwState::ok)
        << "a failure and a success at one moment";

    now = now.addSecs(60);
    settings->recordBackup(false, QStringLiteral("disk full"));
    const HwResult failed = check(HwDevice::backupFolder, true);
    EXPECT_EQ(failed.state, HwState::fail);
    EXPECT_EQ(sigs(failed),
        QStringList { QStringLiteral("backupFailed(detail=disk full,at=%1)").arg(Settings::isoText(now)) });

    // The folder not made yet: the failure still stands; without it the folder is new.
    settings->setBackupDir(dir + QStringLiteral("/sub"));
    // The recorded failure is the sole issue; that the folder is new is not added to it.
    EXPECT_EQ(sigs(check(HwDevice::backupFolder, true)), sigs(failed));
    // A success at 08:02 outdates the failure of 08:01, and what the folder itself shows comes
    // through again.
    now = now.addSecs(60);
    settings->recordBackup(true);
    const HwResult fresh = check(HwDevice::backupFolder, true);
    EXPECT_EQ(fresh.state, HwState::reachable);
    EXPECT_EQ(sigs(fresh), QStringList { QStringLiteral("folderNew") });
}

// A stick under a removable-media root of the test's, with the mount table the case says.
TEST_F(HwFolderCheckTest, TheDriveOfAFolderIsTheMountThatHoldsIt)
{
    const QString media = folder(QStringLiteral("media"));
    const QString stick = folder(QStringLiteral("media/user/STICK"));
    const QString plain = folder(QStringLiteral("plain"));
    bool mounted = true;
    HwDriveRules rules;
    rules.removableRoots = { media };
    // Reads the flag at each call, so one set of rules serves all the cases.
    rules.mounts = [&] {
        return mounted ? QStringList { QStringLiteral("/"), stick } : QStringList { QStringLiteral("/") };
    };
    struct Case {
        const char* what;
        QString path;
        bool mounted;
        bool removeStick;
        bool drive;
    };
    // The order matters: the stick's folder is deleted in the first case that asks for it and not
    // made again, so the cases that need it must come earlier. With the stick unmounted, "/" still
    // covers its path, but a path under a removable root must not be satisfied by that mount.
    const Case cases[] = {
        { "a folder not made yet on the stick", stick + QStringLiteral("/backups"), true, false, true },
        { "the stick itself", stick, true, false, true },
        { "deeper on the stick", stick + QStringLiteral("/a/b"), true, false, true },
        { "a folder outside the removable roots", plain + QStringLiteral("/not/yet"), true, false, true },
        { "the stick's folder after an unmount that left its mount folder",
            stick + QStringLiteral("/backups"), false, false, false },
        { "the stick's folder with the stick gone", stick + QStringLiteral("/backups"), false, true, false },
        { "the stick's own folder with the stick gone", stick, false, true, false },
        { "a relative path", QStringLiteral("backups/tavlo"), true, false, false },
        { "nothing", QString(), true, false, false },
    };
    for (const Case& c : cases) {
        mounted = c.mounted;
        if (c.removeStick)
            QDir(stick).removeRecursively();
        EXPECT_EQ(HwFolderProbe::driveExists(c.path, rules), c.drive) << c.what;
        const HwFolder found = HwFolderProbe::probe(c.path, true, 1, rules);
        // A folder that exists is expected to have a drive, whatever the mount rules say about its
        // path.
        EXPECT_EQ(found.driveExists, c.drive || found.exists) << c.what;
    }
    // The last two use the machine's own mount table and the default rules.
    EXPECT_TRUE(HwFolderProbe::systemMounts().contains(QStringLiteral("/")));
    EXPECT_TRUE(HwFolderProbe::driveExists(_root.filePath(QStringLiteral("x/y"))));
}

TEST_F(HwFolderCheckTest, AMissingDriveOrAMissingFolderShowInTheCheck)
{
    settings->setBackupDir(_root.filePath(QStringLiteral("later")));
    const HwResult fresh = check(HwDevice::backupFolder, false);
    EXPECT_EQ(fresh.state, HwState::reachable);
    EXPECT_EQ(sigs(fresh), QStringList { QStringLiteral("folderNew") });

    // A stick's mount folder that is not there: no mount can hold it.
    const QString gone = QStringLiteral("/media/tavlo-no-such-stick-%1/backups").arg(::getpid());
    // The process id keeps the name from meeting a mount folder that really exists.
    settings->setBackupDir(gone);
    const HwResult missing = check(HwDevice::backupFolder, true);
    EXPECT_EQ(missing.state, HwState::fail);
    EXPECT_EQ(sigs(missing), QStringList { QStringLiteral("folderMissing(path=%1)").arg(gone) });
}

} // namespace
} // namespace tavlo
