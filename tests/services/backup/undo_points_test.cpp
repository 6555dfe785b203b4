/*
 * Checks the life of the undo points: a guard records one around an action, pending() tells
 * whether it can still be offered, and an undo puts its copy back as the live file. A "marker"
 * value in the database names the state, so reading it after an undo shows which copy came back.
 * The undos are handed a close and a reopen step, because the live file is replaced between the
 * two. The three kinds of point (import, delete, repair) share one settings object, and much of
 * what is tested is which records and files one operation drops for the others, judged by their
 * times.
 */
#include "services/backup/backup_files.h"
#include "tavlo/services/data_repair.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/maintenance_undo.h"
#include "tavlo/services/undo_restore.h"

#include <QDateTime>

namespace tavlo::test {
namespace {

// Holds the open shop database that the guards and undos work on. The steps replace `current`, so
// a test must reach the database through it and keep no reference to the object across an undo.
class UndoPointTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        makeShopFile(live(), QStringLiteral("before"));
        open();
    }
    void TearDown() override
    {
        // Closed before the base fixture is torn down, while the support folder set up for the
        // test is still in use.
        await(current->close());
        BackupTest::TearDown();
    }
    void open()
    {
        // The new object is built before the assignment destroys the old one, so the old database
        // has to be closed by then; the undos do that through closeStep().
        current = std::make_unique<db::AppDatabase>(live());
        await(db::probeOpen(*current));
    }
    QString marker() { return await(current->metaGet(QStringLiteral("marker"))).value_or(QString()); }
    QFuture<void> mark(const QString& value) { return current->metaSet(QStringLiteral("marker"), value); }
    // Captures the fixture, not the database, so the step closes whichever database is current
    // when it is called.
    UndoRestore::Step closeStep()
    {
        return [this] { return current->close(); };
    }
    UndoRestore::Step reopenStep()
    {
        // open() waits for its own work, so the step can hand back a future that is already
        // finished.
        return [this] {
            open();
            return QtFuture::makeReadyFuture();
        };
    }

    std::unique_ptr<db::AppDatabase> current;
};

TEST_F(UndoPointTest, AGuardKeepsItsPointOnlyWhenTheActionSucceeded)
{
    // With a backup folder set, the guard also writes an automatic backup there, which is counted
    // below.
    const QString folder = file(QStringLiteral("backups"));
    settings->setBackupDir(folder);
    const QString point = file(DeleteUndo::fileName());

    // A failing action: no point, no file, but the automatic backup stays.
    EXPECT_THROW(
        await(DeleteUndo::guard<int>(*current, *settings, db::WipeKind::sales,
            [] { return db::failedFuture<int>(std::make_exception_ptr(AppError(QStringLiteral("no")))); })),
        AppError);
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(point));
    // One backup, although the action failed: it is made before the action's outcome is known and
    // is not tied to the point.
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("tavlo-backup*.sqlite") }, QDir::Files).size(), 1);
    EXPECT_FALSE(await(DeleteUndo::pending(*settings)).has_value());

    // Two deletes in a row: the second is the one undone, back to the state between them.
    const QDateTime started = QDateTime::currentDateTime();
    // The guard passes on the action's own result, here 1.
    EXPECT_EQ(await(DeleteUndo::guard<int>(*current, *settings, db::WipeKind::sales,
                  [this] { return mark(QStringLiteral("after one")).then([] { return 1; }); })),
        1);
    await(DeleteUndo::guard<void>(
        *current, *settings, db::WipeKind::items, [this] { return mark(QStringLiteral("after two")); }));
    // Both deletes use the same path, so the second point takes the place of the first. It was
    // made before the second action ran and therefore holds "after one", not "before".
    EXPECT_EQ(settings->deleteUndoPath(), point);
    EXPECT_EQ(settings->deleteUndoKind(), QStringLiteral("items"));
    ASSERT_TRUE(settings->deleteUndoAt().has_value());
    // secsTo counts from the point's time to `started`, so a point recorded 2 seconds later gives
    // -2. The check allows up to 5 seconds after `started`.
    EXPECT_GE(settings->deleteUndoAt()->secsTo(started), -5);
    EXPECT_EQ(await(DeleteUndo::pending(*settings)), db::WipeKind::items);

    await(UndoRestore::undoDelete(*settings, closeStep(), reopenStep()));
    EXPECT_EQ(marker(), QStringLiteral("after one"));
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(point));
}

// Asking for a pending point also tidies up: a record that can no longer be used is cleared on the
// way. A kind that is not recognised is the exception, as it gives no offer but keeps the record.
TEST_F(UndoPointTest, PendingClearsARecordWhoseFileOrTimeIsGone)
{
    await(MntUndo::guard<void>(*current, *settings, [this] { return mark(QStringLiteral("mended")); }));
    EXPECT_TRUE(await(MntUndo::pending(*settings)));
    QFile::remove(settings->maintUndoPath());
    EXPECT_FALSE(await(MntUndo::pending(*settings)));
    EXPECT_TRUE(settings->maintUndoPath().isEmpty());

    // An action that changes nothing still leaves a point, since the guard goes by success and not
    // by what changed.
    await(DeleteUndo::guard<void>(
        *current, *settings, db::WipeKind::sales, [] { return QtFuture::makeReadyFuture(); }));
    settings->set(Settings::deleteUndoKindKey(), QStringLiteral("everything"));
    EXPECT_FALSE(await(DeleteUndo::pending(*settings)).has_value());
    EXPECT_FALSE(settings->deleteUndoPath().isEmpty()) << "an unknown kind keeps the record";
    // The kind is still the unknown one here, so the unreadable time alone is what now gets the
    // record cleared.
    settings->set(Settings::deleteUndoAtKey(), QStringLiteral("not a time"));
    EXPECT_FALSE(await(DeleteUndo::pending(*settings)).has_value());
    EXPECT_TRUE(settings->deleteUndoPath().isEmpty());
}

// A point is dropped when it is strictly later than the given time. With t at 10:00, a point of
// 10:01 goes, while those of 10:00 and 9:59 stay. When either time is missing or unreadable there
// is nothing to compare, and the point goes too.
TEST_F(UndoPointTest, DropIfNewerComparesThePointsTime)
{
    const QDateTime t(QDate(2026, 4, 1), QTime(10, 0));
    const struct {
        const char* what;
        std::optional<QDateTime> pointAt;
        QString rawAt;
        std::optional<QDateTime> than;
        bool dropped;
    } cases[] = {
        { "same time", t, QString(), t, false },
        { "older point", t.addSecs(-60), QString(), t, false },
        { "newer point", t.addSecs(60), QString(), t, true },
        { "no time given", t, QString(), std::nullopt, true },
        { "unreadable time", std::nullopt, QStringLiteral("yesterday"), t, true },
    };
    for (const auto& c : cases) {
        for (const bool repair : { false, true }) {
            const QString path = file(repair ? MntUndo::fileName() : DeleteUndo::fileName());
            // The content does not matter, as dropping a point is judged by its recorded time; the
            // file is there to show whether it goes with the record.
            writeBytes(path, "point");
            if (repair)
                settings->setMaintUndo(path, QString(), c.pointAt.value_or(t));
            else
                settings->setDeleteUndo(path, QStringLiteral("sales"), c.pointAt.value_or(t));
            // The setters take a real date and time, so the unreadable text is written over the
            // stored value afterwards, through its key.
            if (!c.rawAt.isEmpty())
                settings->set(repair ? Settings::maintUndoAtKey() : Settings::deleteUndoAtKey(), c.rawAt);
            if (repair)
                MntUndoDrop::dropIfNewer(*settings, c.than);
            else
                DeleteUndo::dropIfNewer(*settings, c.than);
            const QString left = repair ? settings->maintUndoPath() : settings->deleteUndoPath();
            EXPECT_EQ(left.isEmpty(), c.dropped) << c.what << (repair ? " repair" : " delete");
            EXPECT_EQ(QFileInfo::exists(path), !c.dropped) << c.what << (repair ? " repair" : " delete");
        }
    }
}

// Which records each restoring operation lets go of.
TEST_F(UndoPointTest, EachRestoreDropsItsRowOfPoints)
{
    enum class Op { undoDelete, undoRepair, undoImport, restoreFile, repairSwap };
    enum class Age { older, newer }; // of the delete and repair points against the import file
    // An hour back, so that points placed ten minutes either side of it still lie in the past.
    const QDateTime importAt = QDateTime::currentDateTime().addSecs(-3600);
    const struct {
        const char* what;
        Op op;
        Age age;
        // The import point has two flags because its record can go while its file stays. For the
        // other two kinds, record and file go together.
        bool importPathKept, importFileKept, deleteKept, repairKept;
    } cases[] = {
        { "undo delete, import older", Op::undoDelete, Age::newer, true, true, false, true },
        { "undo delete, import newer", Op::undoDelete, Age::older, false, true, false, true },
        { "undo repair", Op::undoRepair, Age::newer, true, true, true, false },
        { "undo import, points older", Op::undoImport, Age::older, false, false, true, true },
        { "undo import, points newer", Op::undoImport, Age::newer, false, false, false, false },
        { "restore a backup file", Op::restoreFile, Age::older, false, true, false, false },
        { "repair dialog swap", Op::repairSwap, Age::older, false, true, false, false },
    };
    // The delete and repair points get the same time in each row, and an equal time does not count
    // as newer: undoing one leaves the other. The import point goes by its own age, so undoing a
    // delete made ten minutes before the import drops the import's record. Restoring a file and
    // the repair swap drop all three records whatever their age.
    for (const auto& c : cases) {
        const QString importFile = file(UndoRestore::importFileName());
        const QString deleteFile = file(DeleteUndo::fileName());
        const QString repairFile = file(MntUndo::fileName());
        for (const QString& f : { importFile, deleteFile, repairFile })
            makeShopFile(f, QStringLiteral("point"));
        // The import point has no time among the settings written here, so its age is set through
        // the file's modification time.
        setModified(importFile, importAt);
        // With the import 60 minutes ago, newer points are 50 minutes old and older ones 70.
        const QDateTime pointsAt = importAt.addSecs(c.age == Age::newer ? 600 : -600);
        settings->setImportUndoPath(importFile);
        settings->setImportUndoShop(QStringLiteral("Before import"));
        // Differs from the name saved with the import, so that undoing the import can be seen to
        // bring the old name back.
        settings->setShopName(QStringLiteral("After import"));
        settings->setDeleteUndo(deleteFile, QStringLiteral("sales"), pointsAt);
        settings->setMaintUndo(repairFile, QString(), pointsAt);

        const QString backup = file(QStringLiteral("backup.sqlite"));
        makeShopFile(backup, QStringLiteral("backup"));
        switch (c.op) {
        case Op::undoDelete:
            await(UndoRestore::undoDelete(*settings, closeStep(), reopenStep()));
            break;
        case Op::undoRepair:
            await(UndoRestore::undoRepair(*settings, closeStep(), reopenStep()));
            break;
        case Op::undoImport:
            await(UndoRestore::undoImport(*settings, closeStep(), reopenStep()));
            EXPECT_EQ(settings->shopName(), QStringLiteral("Before import")) << c.what;
            break;
        case Op::restoreFile:
            await(DataRepair::restoreFromFile(backup, settings.get(), closeStep(), reopenStep()));
            break;
        case Op::repairSwap:
            // Drops the records without touching the live file, which is why the marker is not
            // checked for this operation.
            DataRepair::dropUndoPoints(*settings);
            break;
        }
        if (c.op != Op::repairSwap) {
            EXPECT_EQ(marker(), c.op == Op::restoreFile ? QStringLiteral("backup") : QStringLiteral("point"))
                << c.what;
        }
        EXPECT_EQ(!settings->importUndoPath().isEmpty(), c.importPathKept) << c.what;
        EXPECT_EQ(QFileInfo::exists(importFile), c.importFileKept) << c.what;
        EXPECT_EQ(!settings->deleteUndoPath().isEmpty(), c.deleteKept) << c.what;
        EXPECT_EQ(QFileInfo::exists(deleteFile), c.deleteKept) << c.what;
        EXPECT_EQ(!settings->maintUndoPath().isEmpty(), c.repairKept) << c.what;
        EXPECT_EQ(QFileInfo::exists(repairFile), c.repairKept) << c.what;
    }
}

TEST_F(UndoPointTest, AnUndoDropsThePointsMadeAfterTheStateItBringsBack)
{
    // Two guarded actions, each leaving its mark; then undos, in the order given. An undo that
    // brings back the state before the first action leaves no point of the second, which holds
    // a state after the first.
    enum class Point { remove, repair };
    const struct {
        const char* what;
        Point first, second;
        std::vector<Point> undos;
        std::vector<QString> marksAfter; // after each undo
        bool deleteOffered, repairOffered; // at the end
    } cases[] = {
        { "delete, repair, undo delete", Point::remove, Point::repair, { Point::remove }, { "before" }, false,
            false },
        { "repair, delete, undo repair", Point::repair, Point::remove, { Point::repair }, { "before" }, false,
            false },
        { "delete, repair, undo repair, undo delete", Point::remove, Point::repair,
            { Point::repair, Point::remove }, { "after remove", "before" }, false, false },
        { "repair, delete, undo delete, undo repair", Point::repair, Point::remove,
            { Point::remove, Point::repair }, { "after repair", "before" }, false, false },
    };
    // In "delete, repair, undo repair, undo delete" the delete's point holds "before" and the
    // repair's holds "after remove". Undoing the repair gives "after remove" and leaves the older
    // delete point, whose undo then gives "before". Undoing the delete first goes straight to
    // "before", and the repair point must go with it: its "after remove" state lies ahead of the
    // one brought back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        await(mark(QStringLiteral("before")));
        for (const Point p : { c.first, c.second }) {
            const QString after
                = p == Point::remove ? QStringLiteral("after remove") : QStringLiteral("after repair");
            auto action = [this, after] { return mark(after); };
            if (p == Point::remove)
                await(DeleteUndo::guard<void>(*current, *settings, db::WipeKind::sales, action));
            else
                await(MntUndo::guard<void>(*current, *settings, action));
        }
        for (size_t i = 0; i < c.undos.size(); ++i) {
            if (c.undos[i] == Point::remove)
                await(UndoRestore::undoDelete(*settings, closeStep(), reopenStep()));
            else
                await(UndoRestore::undoRepair(*settings, closeStep(), reopenStep()));
            EXPECT_EQ(marker(), c.marksAfter[i]) << "after undo " << i + 1;
        }
        EXPECT_EQ(await(DeleteUndo::pending(*settings)).has_value(), c.deleteOffered);
        EXPECT_EQ(QFileInfo::exists(file(DeleteUndo::fileName())), c.deleteOffered);
        EXPECT_EQ(await(MntUndo::pending(*settings)), c.repairOffered);
        EXPECT_EQ(QFileInfo::exists(file(MntUndo::fileName())), c.repairOffered);
        // With no time to compare, whatever point is left is dropped, so a row that failed does
        // not pass its points on to the next.
        DeleteUndo::dropIfNewer(*settings, std::nullopt);
        MntUndoDrop::dropIfNewer(*settings, std::nullopt);
    }
}

TEST_F(UndoPointTest, AFailedUndoKeepsItsPointAndTheDatabaseOpen)
{
    const QString point = file(DeleteUndo::fileName());
    // 140 bytes that do not begin with SQLite's header text: the file exists, so the undo gets as
    // far as its content and fails there.
    writeBytes(point, QByteArray("not a database").repeated(10));
    settings->setDeleteUndo(point, QStringLiteral("sales"), QDateTime::currentDateTime());
    EXPECT_THROW(await(UndoRestore::undoDelete(*settings, closeStep(), reopenStep())), AppError);
    EXPECT_EQ(settings->deleteUndoPath(), point);
    EXPECT_TRUE(QFileInfo::exists(point));
    // Read through `current`, so this shows both that the live data is unchanged and that a usable
    // connection is left after the failure.
    EXPECT_EQ(marker(), QStringLiteral("before"));
}

} // namespace
} // namespace tavlo::test
