/*
 * Tests how DataRepair judges a database file, lists the copies that can be restored, sets the
 * live file aside and restores or starts empty. Setting aside gives the file and its journal files
 * a common name with a time stamp, and then trims older sets; restore and startEmpty go through
 * the same step, so its trimming rules matter to them too. The tests run on real files in the
 * temporary support folder, use markers to tell whose data a file holds, and count the sets by
 * name. Table tests share that folder between cases and clear it first.
 */
#include "services/backup/backup_files.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/error_text_kind.h"

#include "support/file_alone.h"
#include <QDateTime>
#include <QSet>

#include <optional>

#include <vector>

namespace tavlo::test {
namespace {

// Soundness needs exactly one line reading "ok". No line at all counts as damage with an empty
// detail, and so does "ok" twice, with both lines as the detail. Of twelve problems the first
// eight are kept, joined by line breaks.
TEST(DataRepairVerdict, OnlyTheSingleOkLineIsSound)
{
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("problem %1").arg(i);
    const struct {
        const char* what;
        QStringList lines;
        DbHealth health;
        QString detail;
    } cases[] = {
        { "ok", { QStringLiteral("ok") }, DbHealth::ok, QString() },
        { "twelve problems", twelve, DbHealth::damaged, twelve.mid(0, 8).join(u'\n') },
        { "no line", {}, DbHealth::damaged, QString() },
        { "ok twice", { QStringLiteral("ok"), QStringLiteral("ok") }, DbHealth::damaged,
            QStringLiteral("ok\nok") },
    };
    for (const auto& c : cases) {
        const DbCheck check = DataRepair::verdict(c.lines);
        EXPECT_EQ(check.health, c.health) << c.what;
        EXPECT_EQ(check.detail, c.detail) << c.what;
    }
}

class DataRepairTest : public BackupTest { };

// Health and usability are separate answers. The file of version 12 is sound, yet not usable
// because the newest supported schema is 11. The file of version 11 holds a single table `t` and
// is usable all the same, so the test does not ask for the shop's own tables.
TEST_F(DataRepairTest, ChecksAndUsableCopies)
{
    const QString sound = file(QStringLiteral("sound.sqlite"));
    makeShopFile(sound, QStringLiteral("a"));
    const QString v11 = file(QStringLiteral("v11.sqlite"));
    makeVersionedFile(v11, 11);
    const QString v12 = file(QStringLiteral("v12.sqlite"));
    makeVersionedFile(v12, 12);
    const QString short40 = file(QStringLiteral("short.sqlite"));
    // 40 bytes keep the 16-byte signature but not the whole 100-byte header, so matching the
    // signature alone is not enough to call the file sound.
    writeBytes(short40, readBytes(sound).left(40));
    const QString other = file(QStringLiteral("other.sqlite"));
    writeBytes(other, QByteArray(4096, 'x'));
    const QString cut = file(QStringLiteral("cut.sqlite"));
    writeBytes(cut, readBytes(sound).left(int(QFileInfo(sound).size() / 2)));
    const struct {
        QString path;
        DbHealth health;
        bool usable;
    } cases[] = {
        { file(QStringLiteral("missing.sqlite")), DbHealth::none, false },
        { sound, DbHealth::ok, true },
        { v11, DbHealth::ok, true },
        { v12, DbHealth::ok, false },
        { short40, DbHealth::damaged, false },
        { other, DbHealth::damaged, false },
        { cut, DbHealth::damaged, false },
    };
    for (const auto& c : cases) {
        const DbCheck check = DataRepair::checkFile(c.path, true);
        EXPECT_EQ(check.health, c.health) << c.path.toStdString();
        // The detail is filled exactly when the file is damaged; a missing file has no detail,
        // just the health `none`.
        EXPECT_EQ(check.detail.isEmpty(), c.health != DbHealth::damaged) << c.path.toStdString();
        EXPECT_EQ(DataRepair::usable(c.path), c.usable) << c.path.toStdString();
    }
    // Checking does not create a missing file.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("missing.sqlite"))));
}

// From the backup folder a file needs both the backup prefix and the ".sqlite" suffix, and from
// the support folder just the two named undo copies count. The three files to be left out have the
// newest time, 0 hours ago, so one taken by mistake would come first in the list.
TEST_F(DataRepairTest, CandidatesAreTheBackupsAndTwoUndoCopiesNewestFirst)
{
    const QString folder = file(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QDateTime base(QDate(2026, 1, 10), QTime(12, 0));
    const struct {
        QString path;
        int hoursAgo;
    } files[] = {
        { QDir(folder).filePath(QStringLiteral("tavlo-backup-Shop-20260110-1100.sqlite")), 1 },
        { QDir(folder).filePath(QStringLiteral("notes.sqlite")), 0 },
        { QDir(folder).filePath(QStringLiteral("tavlo-backup-old.db")), 0 },
        { file(QStringLiteral("before-delete.sqlite")), 3 },
        { file(QStringLiteral("before-olvane-import.sqlite")), 2 },
        { file(QStringLiteral("before-maintenance.sqlite")), 0 },
    };
    for (const auto& f : files) {
        makeShopFile(f.path, QStringLiteral("x"));
        // Set after the file is written, as writing would replace the time. The order expected
        // below rests on these times and not on the stamps in the names.
        setModified(f.path, base.addSecs(-3600 * f.hoursAgo));
    }
    auto paths = [](const std::vector<RestoreChoice>& found) {
        QStringList out;
        for (const RestoreChoice& c : found)
            out << QFileInfo(c.path).fileName();
        return out;
    };
    EXPECT_EQ(paths(await(DataRepair::copies(folder))),
        (QStringList { QStringLiteral("tavlo-backup-Shop-20260110-1100.sqlite"),
            QStringLiteral("before-olvane-import.sqlite"), QStringLiteral("before-delete.sqlite") }));
    // A folder of blanks means no backup folder, and the undo copies are still offered.
    EXPECT_EQ(paths(await(DataRepair::copies(QStringLiteral("  ")))),
        (QStringList {
            QStringLiteral("before-olvane-import.sqlite"), QStringLiteral("before-delete.sqlite") }));

    // The newest usable one: a damaged newest copy is passed over.
    writeBytes(files[0].path, QByteArray(4096, 'x'));
    // The rewrite above gave the file a new time. Putting back 11:00 keeps it the newest
    // candidate, so it is passed over for its damage and not for its age.
    setModified(files[0].path, base.addSecs(-3600));
    const auto newest = await(DataRepair::newestUsable(folder));
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(QFileInfo(newest->path).fileName(), QStringLiteral("before-olvane-import.sqlite"));
    // The time reported is the file's modification time: two hours before 12:00, so 10:00.
    EXPECT_EQ(newest->time, base.addSecs(-7200));
}

// With `false` the live file stays and the set is a copy; with `true` the live file and its
// journals are gone afterwards. The third call leaves three sets, so the first is deleted with
// every file it had, not just the main one.
TEST_F(DataRepairTest, SetAsideKeepsTheTwoNewestSetsWhole)
{
    makeShopFile(live(), QStringLiteral("a"));
    // Written after makeShopFile has closed the database. The bytes need not be real journals, as
    // they are just carried along and compared; no -shm is made, so the set must not have one
    // either.
    writeBytes(live() + QStringLiteral("-wal"), "w");
    writeBytes(live() + QStringLiteral("-journal"), "j");
    const QDateTime t0(QDate(2026, 5, 6), QTime(7, 8, 9));
    const QString first = DataRepair::setAsideNow(live(), false, t0);
    EXPECT_EQ(first, live() + QStringLiteral(".damaged-20260506-070809"));
    EXPECT_EQ(readBytes(first + QStringLiteral("-wal")), "w");
    EXPECT_EQ(readBytes(first + QStringLiteral("-journal")), "j");
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("-shm")));
    EXPECT_TRUE(QFileInfo::exists(live()));
    DataRepair::setAsideNow(live(), false, t0.addSecs(1));
    const QString third = DataRepair::setAsideNow(live(), true, t0.addSecs(2));
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-journal") }) {
        EXPECT_FALSE(QFileInfo::exists(first + suffix));
        EXPECT_FALSE(QFileInfo::exists(live() + suffix));
        EXPECT_TRUE(QFileInfo::exists(third + suffix));
    }
    // Two sets of three files each: the main file, -wal and -journal. Counted before shopMarker
    // opens the last set, since opening it can change the files beside it.
    EXPECT_EQ(
        QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }, QDir::Files).size(), 6);
    EXPECT_EQ(shopMarker(third), QStringLiteral("a"));
}

// Names come from the second of the set-aside, with "-2" and "-3" added when that name is taken.
// Second 51 after 07:08:09 is 07:09:00, which gives the stamp 070900. In the last case the newest
// set has the oldest stamp, so the middle one, 070810, is trimmed in its place.
TEST_F(DataRepairTest, SetAsideSequences)
{
    const QDateTime t0(QDate(2026, 5, 6), QTime(7, 8, 9));
    const QString stamp0 = QStringLiteral("tavlo.sqlite.damaged-20260506-070809");
    const QString stamp1 = QStringLiteral("tavlo.sqlite.damaged-20260506-070810");
    const QString stampLater = QStringLiteral("tavlo.sqlite.damaged-20260506-070900");
    // Each step sets the live file aside at t0 plus the given seconds; the sets left, in name order.
    const struct {
        const char* what;
        std::vector<int> seconds;
        QStringList left;
    } cases[] = {
        { "two in one second get their own names", { 0, 0 }, { stamp0, stamp0 + QStringLiteral("-2") } },
        { "three in one second keep the two last", { 0, 0, 0 },
            { stamp0 + QStringLiteral("-2"), stamp0 + QStringLiteral("-3") } },
        { "three set-asides keep the two newest", { 0, 1, 51 }, { stamp1, stampLater } },
        // A clock set back: the new set carries the oldest stamp and is still the one kept.
        { "the new set is never trimmed", { 51, 1, 0 }, { stamp0, stampLater } },
    };
    for (const auto& c : cases) {
        // The pattern takes the live file, its journals and earlier sets alike. A set left from
        // the case before would change both the names given and the count.
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        makeShopFile(live(), QStringLiteral("a"));
        QStringList made;
        // `false` leaves the live file where it is, so the next step has something to set aside
        // again.
        for (int s : c.seconds)
            made << QFileInfo(DataRepair::setAsideNow(live(), false, t0.addSecs(s))).fileName();
        EXPECT_EQ(setAsideSetsIn(dir.path()), c.left) << c.what;
        EXPECT_TRUE(setAsideSetsIn(dir.path()).contains(made.last())) << c.what;
        EXPECT_EQ(QSet<QString>(made.begin(), made.end()).size(), made.size())
            << c.what << ": a name used twice";
    }
}

// With sets 0 and 1 kept and the live file set aside as the third, one has to go to get back to
// two. It must be the one not chosen: restoring set 0 removes set 1, and restoring set 1 removes
// set 0.
TEST_F(DataRepairTest, RestoringAKeptSetNeverDeletesIt)
{
    // The older of two kept sets is restored (the repair dialog's "Restore from file"): setting
    // the live file aside makes a third set, and the trimming must not take the chosen one.
    const QDateTime t0(QDate(2026, 5, 6), QTime(7, 8, 9));
    const struct {
        const char* what;
        int chosen; // index of the kept set restored, oldest first
    } cases[] = {
        { "the older set", 0 },
        { "the newer set", 1 },
    };
    for (const auto& c : cases) {
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        QStringList kept;
        for (int i = 0; i < 2; ++i) {
            makeShopFile(live(), QStringLiteral("set %1").arg(i));
            kept << DataRepair::setAsideNow(live(), false, t0.addSecs(-600 + i));
        }
        makeShopFile(live(), QStringLiteral("live"));
        // Taken before the restore so that the bytes can be compared afterwards. The test reads
        // the chosen set raw and does not open it, because opening could itself change the file.
        const QByteArray chosenBytes = readBytes(kept[c.chosen]);

        await(DataRepair::restore(kept[c.chosen]));

        EXPECT_EQ(shopMarker(live()), QStringLiteral("set %1").arg(c.chosen)) << c.what;
        EXPECT_EQ(readBytes(kept[c.chosen]), chosenBytes) << c.what << ": the chosen copy changed";
        const QStringList left = setAsideSetsIn(dir.path());
        // The chosen set counts towards the limit here and is not kept in addition to it: it and
        // the set just made are the two that remain.
        EXPECT_EQ(left.size(), DataRepair::setsKept) << c.what;
        EXPECT_TRUE(left.contains(QFileInfo(kept[c.chosen]).fileName())) << c.what;
        // The shop's own data of before the restore is in the newest set.
        const QString own = file(left.last());
        EXPECT_EQ(shopMarker(own), QStringLiteral("live")) << c.what;
    }
}

// The marker of the file alone, without opening it as the program does.
QString markerAlone(const QString& path)
{
    // value(0) gives an empty string when the file has no marker row, which then compares unequal
    // to "shop".
    return columnOfFileAlone(path, "SELECT Value FROM tblTavloMeta WHERE Key = 'marker'").value(0);
}

// A set that holds the shop's records gets a ".shop" mark beside it, and the newest marked set is
// kept besides the two newest sets. After "start empty" and four restores there have been five
// sets: the marked first one and the last two stay, three in all.
TEST_F(DataRepairTest, TheShopsOwnSetOutlastsLaterSetAsides)
{
    // shop: the live file holds the shop's records; empty: the fresh file an open makes after
    // "Start empty"; restore: a backup (without records) restored, about a second after the last
    // step; restoreFirst: the first set restored; removeFirst: the first set deleted by hand;
    // damage: the live file set aside as damaged (a copy); strayLog: another file's log lay beside
    // the live file at the open.
    enum class Op { shop, startEmpty, empty, restore, restoreFirst, removeFirst, damage, strayLog };
    // `shopKept` asks whether some set still holds the shop's marker, `firstLeft` whether the very
    // first set is still there. They differ when a newer set holds the same data: after restoring
    // from the first set, the next restore sets the shop's file aside again, and that newer set
    // takes over the protection.
    const struct {
        const char* what;
        std::vector<Op> ops;
        bool shopKept;
        std::optional<bool> firstLeft; // none: a new set may take the removed set's name
        int sets, marks;
    } cases[] = {
        { "start empty, two restores", { Op::shop, Op::startEmpty, Op::empty, Op::restore, Op::restore },
            true, true, 3, 1 },
        { "start empty, four restores",
            { Op::shop, Op::startEmpty, Op::empty, Op::restore, Op::restore, Op::restore, Op::restore }, true,
            true, 3, 1 },
        { "three restores over the shop", { Op::shop, Op::restore, Op::restore, Op::restore }, true, true, 3,
            1 },
        { "restored from its set, then three restores",
            { Op::shop, Op::startEmpty, Op::empty, Op::restoreFirst, Op::restore, Op::restore, Op::restore },
            true, false, 3, 1 },
        { "removed by hand", { Op::shop, Op::startEmpty, Op::removeFirst, Op::empty, Op::restore }, false,
            std::nullopt, 1, 0 },
        { "sets of empty files trim to two", { Op::empty, Op::restore, Op::restore, Op::restore }, false,
            false, 2, 0 },
        // Each damaged copy of the shop's file is the shop's; only the newest of them outlasts the two.
        { "three damaged copies of the shop", { Op::shop, Op::damage, Op::damage, Op::damage }, true, false,
            2, 2 },
        { "damaged copies, then restores",
            { Op::shop, Op::damage, Op::damage, Op::damage, Op::restore, Op::restore, Op::restore }, true,
            false, 3, 1 },
        // A set made for a log leaves the file in place: it is not the shop's and goes as any.
        { "start empty, then three stray logs",
            { Op::shop, Op::startEmpty, Op::empty, Op::strayLog, Op::strayLog, Op::strayLog }, true, true, 3,
            1 },
        { "stray logs over the shop", { Op::shop, Op::strayLog, Op::strayLog, Op::strayLog }, true, false, 2,
            0 },
        { "two empty starts keep the newer only",
            { Op::shop, Op::startEmpty, Op::shop, Op::startEmpty, Op::empty, Op::restore, Op::restore }, true,
            false, 3, 1 },
    };
    const QString strayScratch = file(QStringLiteral("stray-scratch.sqlite"));
    const QString strayOwner = file(QStringLiteral("stray.sqlite"));
    const QString backup = file(QStringLiteral("copy.sqlite"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the ".shop" marks of the case before, which would otherwise be counted at
        // the end.
        for (const QString& name :
            QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite*") }, QDir::Files))
            QFile::remove(file(name));
        makeShopFile(backup, QStringLiteral("backup"));
        QString first;
        // The last set in name order; value() gives an empty string when there is none.
        auto newest
            = [this] { return setAsideSetsIn(dir.path()).value(setAsideSetsIn(dir.path()).size() - 1); };
        for (const Op op : c.ops) {
            switch (op) {
            case Op::shop: {
                makeShopFile(live(), QStringLiteral("shop"));
                db::AppDatabase database(live());
                // The row in tblMats is what makes this the shop's own data. The files of `empty`
                // and `restore` have a marker as well but no such row, and their sets get no mark.
                await(database.run([](db::DbContext& x) {
                    x.execute(QStringLiteral("INSERT INTO tblMats (GUID, ANa) VALUES ('m-1', 'سكر')"));
                }));
                await(database.close());
                break;
            }
            case Op::startEmpty:
                // Moves the live file away and makes no new one, so the table follows it with
                // `empty`, `removeFirst` or another `shop` step.
                await(DataRepair::startEmpty());
                break;
            case Op::empty:
                makeShopFile(live(), QStringLiteral("empty"));
                break;
            case Op::restore:
                await(DataRepair::restore(backup));
                break;
            case Op::restoreFirst:
                await(DataRepair::restore(file(first)));
                break;
            case Op::damage:
                DataRepair::setAsideNow(live(), false, QDateTime::currentDateTime());
                break;
            case Op::strayLog: {
                // makeCrashedShop gives a -wal with real commits in it, but they belong to
                // stray.sqlite and not to the live file.
                makeCrashedShop(strayOwner, strayScratch);
                // QFile::copy does not overwrite, so a -wal already beside the live file would
                // make the copy fail.
                QFile::remove(live() + QStringLiteral("-wal"));
                ASSERT_TRUE(
                    QFile::copy(strayOwner + QStringLiteral("-wal"), live() + QStringLiteral("-wal")));
                db::AppDatabase database(live());
                await(database.metaGet(QStringLiteral("marker")));
                // The open itself must notice the foreign log and set it aside. The awaited query
                // before this makes sure that the open has been carried out by then.
                EXPECT_FALSE(database.keptAsideAtOpen().isEmpty());
                await(database.close());
                break;
            }
            case Op::removeFirst:
                for (const QString& name :
                    QDir(dir.path()).entryList({ first + QStringLiteral("*") }, QDir::Files)) {
                    // The mark is left behind, as when someone deletes just the database files.
                    // The next set-aside has to clear such a mark without a set, which is why that
                    // case expects 0 marks.
                    if (!name.endsWith(QStringLiteral(".shop")))
                        QFile::remove(file(name));
                }
                break;
            }
            // Remembered once, at the first step that leaves a set, and kept even if that set is
            // later trimmed or deleted.
            if (first.isEmpty() && !setAsideSetsIn(dir.path()).isEmpty())
                first = newest();
        }
        const QStringList sets = setAsideSetsIn(dir.path());
        bool shopKept = false;
        // Read alone: a set's -wal may be a stray log, which no open must take for the set's.
        for (const QString& set : sets)
            shopKept = shopKept || markerAlone(file(set)) == QLatin1String("shop");
        EXPECT_EQ(shopKept, c.shopKept) << sets.join(u' ').toStdString();
        // Skipped for the set removed by hand: a set made within the same second could be given
        // the same name again.
        if (c.firstLeft) {
            EXPECT_EQ(sets.contains(first), *c.firstLeft) << sets.join(u' ').toStdString();
        }
        EXPECT_EQ(sets.size(), c.sets) << sets.join(u' ').toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("*.shop") }, QDir::Files).size(), c.marks);
    }
}

// A refused file must be turned away before anything is set aside, so no damaged set may exist
// after the first attempt. A good copy then replaces the live file, whose old data goes into a
// set, and startEmpty finally leaves no live file at all; the next open makes a fresh one.
TEST_F(DataRepairTest, RestoreAndStartEmpty)
{
    makeShopFile(live(), QStringLiteral("old"));
    // A -wal of zero bytes holds no commits, so it does not change the data, but it is a file of
    // its own and must move into the set with the database. That is why two entries are expected
    // below.
    writeBytes(live() + QStringLiteral("-wal"), QByteArray());
    const QString copy = file(QStringLiteral("copy.sqlite"));
    makeShopFile(copy, QStringLiteral("copy"));
    const QString text = file(QStringLiteral("text.txt"));
    writeBytes(text, QByteArray("not a database").repeated(10));

    try {
        await(DataRepair::restore(text));
        ADD_FAILURE() << "a text file was restored";
    } catch (const KindedError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("not a usable Tavlo backup"));
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());

    await(DataRepair::restore(copy));
    EXPECT_EQ(shopMarker(live()), QStringLiteral("copy"));
    const QStringList aside
        = QDir(dir.path()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") }, QDir::Files);
    ASSERT_EQ(aside.size(), 2) << aside.join(u' ').toStdString();
    // In name order the main file comes before the same name with "-wal", so index 0 is the one
    // that can be opened.
    EXPECT_TRUE(aside[1].endsWith(QStringLiteral("-wal")));
    EXPECT_EQ(shopMarker(file(aside[0])), QStringLiteral("old"));

    await(DataRepair::startEmpty());
    EXPECT_FALSE(QFileInfo::exists(live()));
}

} // namespace
} // namespace tavlo::test
