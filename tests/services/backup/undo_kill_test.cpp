// A bulk delete or a repair cut off by a kill inside its undo point: at the next start the point
// is offered when the action committed, and gone (with its copy) when it had not.
#include "services/backup/backup_files.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/health/health_db.h"
#include "tavlo/db/stop_point.h"
#include "tavlo/db/wipe/wipe_types.h"
#include "tavlo/services/delete_undo.h"
#include "tavlo/services/maintenance_undo.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

namespace tavlo::test {
namespace {

// Set for the child: the support folder, the point ("delete" or "repair") and the moment it dies.
constexpr char kChildDir[] = "TAVLO_UNDO_KILL_DIR";
constexpr char kChildPoint[] = "TAVLO_UNDO_KILL_POINT";
// Compared with the name of a stop point as the child reaches it; "undo.opened" and "undo.done"
// are the two moments the cases use.
constexpr char kChildMoment[] = "TAVLO_UNDO_KILL_AT";

qint64 salesIn(db::AppDatabase& d)
{
    return await(d.run([](db::DbContext& c) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblSaleInvoice")).toInt();
    }));
}

// Reads the sale the parent seeds with number 1. The repair sets it to 7, so the result tells
// whether the update was committed.
qint64 numberOfSale(db::AppDatabase& d)
{
    return await(d.run([](db::DbContext& c) {
        return c.scalar(QStringLiteral("SELECT INum FROM tblSaleInvoice WHERE Guid = 'sale'")).toInt();
    }));
}

class UndoKillTest : public BackupTest { };

// The child: the action inside its point, killed at the moment it is told.
TEST_F(UndoKillTest, ChildRunsAnActionInsideItsPointUntilKilled)
{
    // An ordinary run of the suite has no such variable and skips here, so the SIGKILL below
    // cannot take down the whole test program.
    const QString dir = qEnvironmentVariable(kChildDir);
    if (dir.isEmpty())
        GTEST_SKIP() << "runs as the child of the kill test only";
    await(store->settled());
    // live() follows the support folder, so this has to come before the database is opened: the
    // child must work on the shop the parent seeded.
    db::AppDirs::setSupportDir(dir);
    SafePrefsStore::Options options;
    // The settings go to the same folder as the database. What the guard records there is all the
    // parent can learn of the point after the kill.
    options.directory = [dir] { return dir; };
    options.log = [](const QString&, const QString&) {};
    store = std::make_unique<SafePrefsStore>(std::move(options));
    settings = await(Settings::load(store.get()));
    db::AppDatabase database(live());
    // Static, because the handler is a lambda without captures and can name this variable just for
    // its static storage.
    static const QByteArray moment = qgetenv(kChildMoment);
    db::stop_point::setHandler([](const char* name) {
        // SIGKILL cannot be caught: no destructor runs and no connection is closed, so the disk
        // stays as it was at that moment.
        if (moment == name)
            std::raise(SIGKILL);
    });
    if (qEnvironmentVariable(kChildPoint) == QLatin1String("delete")) {
        await(DeleteUndo::guard<db::WipeCounts>(database, *settings, db::WipeKind::sales,
            [&] { return database.health().wipe(db::WipeKind::sales); }));
    } else {
        await(MntUndo::guard<int>(database, *settings, [&] {
            return database.run([](db::DbContext& c) {
                c.execute(QStringLiteral("UPDATE tblSaleInvoice SET INum = 7"), {},
                    { QStringLiteral("tblSaleInvoice") });
                return 1;
            });
        }));
    }
    // Reached when the guard returned with the process still alive. The child then exits normally,
    // which also fails the parent's CrashExit check.
    ADD_FAILURE() << "the moment never came";
}

TEST_F(UndoKillTest, AKilledActionLeavesItsPointOfferedExactlyWhenItCommitted)
{
    struct Case {
        const char* point;
        const char* moment;
        // Whether the action's change must be found in the database. The same flag decides whether
        // the point is offered, its path recorded and its copy on disk, since these have to agree.
        bool committed;
    };
    const Case cases[] = {
        { "delete", "undo.opened", false },
        { "delete", "undo.done", true },
        { "repair", "undo.opened", false },
        { "repair", "undo.done", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.point) + " killed at " + c.moment);
        // A fresh shop with one sale, and no point yet.
        QTemporaryDir shop;
        ASSERT_TRUE(shop.isValid());
        await(store->settled());
        db::AppDirs::setSupportDir(shop.path());
        {
            db::AppDatabase database(live());
            await(database.run([](db::DbContext& x) {
                x.execute(QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate) "
                                         "VALUES ('sale', 22, 1, 1767225600)"),
                    {}, { QStringLiteral("tblSaleInvoice") });
            }));
            // Closed before the child starts, so that the child's connection is the sole one on
            // the file when it is killed.
            await(database.close());
        }

        // The kill ends a whole process, so the action runs in a second instance of this test
        // program, narrowed by the filter to the child test. The filter repeats that test's name:
        // after a rename it would match nothing, the child would exit normally and the CrashExit
        // check would fail.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildDir), shop.path());
        env.insert(QString::fromLatin1(kChildPoint), QString::fromLatin1(c.point));
        env.insert(QString::fromLatin1(kChildMoment), QString::fromLatin1(c.moment));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=UndoKillTest.ChildRunsAnActionInsideItsPointUntilKilled") });
        // Waits up to 120000 ms, two minutes.
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        // The next start: the settings as the child left them on disk.
        SafePrefsStore::Options options;
        options.directory = [d = shop.path()] { return d; };
        options.log = [](const QString&, const QString&) {};
        store = std::make_unique<SafePrefsStore>(std::move(options));
        // Loaded anew from disk, as nothing the child held in memory outlives it.
        settings = await(Settings::load(store.get()));
        const bool isDelete = QLatin1String(c.point) == QLatin1String("delete");
        const QString copy
            = QDir(shop.path()).filePath(isDelete ? DeleteUndo::fileName() : MntUndo::fileName());
        db::AppDatabase database(live());
        if (isDelete) {
            EXPECT_EQ(salesIn(database), c.committed ? 0 : 1);
            EXPECT_EQ(await(DeleteUndo::pending(*settings)).has_value(), c.committed);
            if (c.committed) {
                // Asked a second time: a first answer must not use up the offer.
                EXPECT_EQ(await(DeleteUndo::pending(*settings)), db::WipeKind::sales) << "asked again";
            }
            // Read after pending(), which may itself clear a record that no longer holds.
            EXPECT_EQ(settings->deleteUndoPath().isEmpty(), !c.committed);
        } else {
            // A repair killed at "undo.opened" leaves the seeded 1; one killed at "undo.done"
            // leaves 7.
            EXPECT_EQ(numberOfSale(database), c.committed ? 7 : 1);
            EXPECT_EQ(await(MntUndo::pending(*settings)), c.committed);
            if (c.committed) {
                EXPECT_TRUE(await(MntUndo::pending(*settings))) << "asked again";
            }
            EXPECT_EQ(settings->maintUndoPath().isEmpty(), !c.committed);
        }
        EXPECT_EQ(QFileInfo::exists(copy), c.committed);
        await(database.close());
        // The store writes into this case's temporary folder, which is removed when the iteration
        // ends, so it is waited for first.
        await(store->settled());
    }
}

} // namespace
} // namespace tavlo::test
