// The copy and the checkpoint run on connections of their own: a save goes on meanwhile, the copy
// is one snapshot, and the log's record stays true.
#include "app_database_fixture.h"
#include "tavlo/db/snapshot_copy.h"
#include "tavlo/db/wal_record.h"

#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tavlo::db::test {
namespace {

// Holds a copy on its thread once its snapshot is taken, until released.
class CopyHold {
public:
    CopyHold()
    {
        SnapshotCopies::setHoldForTests([this] {
            std::unique_lock lock(_mutex);
            _held = true;
            _changed.wait(lock, [this] { return _released; });
        });
    }
    ~CopyHold()
    {
        release();
        SnapshotCopies::setHoldForTests({});
    }
    bool held()
    {
        std::lock_guard lock(_mutex);
        return _held;
    }
    void release()
    {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
};

class SideConnectionsTest : public AppDatabaseTest {
protected:
    // One write over two tables.
    QFuture<void> writeBoth(const QString& shop, double price)
    {
        return db().transaction([shop, price](DbContext& c) {
            schema_setup::metaSet(c, QStringLiteral("shop"), shop);
            c.execute(
                QStringLiteral("UPDATE tblCList SET Price = ?"), { price }, { QStringLiteral("tblCList") });
        });
    }
    static std::pair<QString, double> stateOf(AppDatabase& database)
    {
        return await(database.run([](DbContext& c) {
            return std::make_pair(
                c.scalar(QStringLiteral("SELECT Value FROM tblTavloMeta WHERE Key = 'shop'")).toText(),
                c.scalar(QStringLiteral("SELECT Price FROM tblCList")).toReal());
        }));
    }
    static QString integrityOf(AppDatabase& database)
    {
        return await(database.run([](DbContext& c) { return c.scalar("PRAGMA integrity_check").toText(); }));
    }
};

TEST_F(SideConnectionsTest, AWriteDuringACopyGoesOnAndIsNoneOfTheCopy)
{
    openDb();
    await(db().metaSet("shop", "zero"));
    const QString target = _dir.filePath("copy.sqlite");
    CopyHold hold;
    // Submitted before the copy and not awaited: the copy still holds it.
    writeBoth("one", 1.5);
    QFuture<void> copied = db().backupTo(target);
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return hold.held(); }));
    // The worker is free while the copy reads: the write ends with the copy held.
    await(writeBoth("two", 2.5));
    EXPECT_FALSE(copied.isFinished());
    EXPECT_EQ(stateOf(db()), std::make_pair(QString("two"), 2.5));
    hold.release();
    await(copied);

    AppDatabase copy(target);
    EXPECT_EQ(integrityOf(copy), "ok");
    EXPECT_EQ(stateOf(copy), std::make_pair(QString("one"), 1.5));
    await(copy.close());
}

TEST_F(SideConnectionsTest, ACloseWaitsForTheCopyAndStillEndsTheLog)
{
    openDb();
    await(db().metaSet("shop", "one"));
    const QString target = _dir.filePath("copy.sqlite");
    CopyHold hold;
    QFuture<void> copied = db().backupTo(target);
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return hold.held(); }));
    QFuture<void> closed = db().close();
    hold.release();
    await(closed);
    EXPECT_TRUE(copied.isFinished());
    await(copied);
    // The worker's connection closed last: it folded the log back and removed it.
    EXPECT_FALSE(QFileInfo::exists(file() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(WalRecord::recordPath(file())));
    AppDatabase copy(target);
    EXPECT_EQ(integrityOf(copy), "ok");
    EXPECT_EQ(stateOf(copy).first, "one");
    await(copy.close());
}

TEST_F(SideConnectionsTest, AFailedCopyLeavesNoPartAndTheWorkerGoesOn)
{
    openDb();
    await(db().metaSet("shop", "one"));
    const QString target = _dir.filePath("no-such-folder/copy.sqlite");
    EXPECT_THROW(await(db().backupTo(target)), SqliteError);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    await(writeBoth("two", 2.0));
    EXPECT_EQ(stateOf(db()).first, "two");
}

TEST_F(SideConnectionsTest, TheLogIsFoldedBackOnceWritesPauseAndItsRecordStaysTrue)
{
    openDb();
    await(db().metaSet("shop", "one"));
    const qint64 before = QFileInfo(file()).size();
    // Far more pages than a commit once checkpointed at.
    await(db().run([](DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES ('big', ?)"),
            { QString(2000 * 4096, QChar(u'x')) }, { QStringLiteral("tblTavloMeta") });
    }));
    // No further commit: the checkpoint comes by itself and its new stamp goes with the log.
    EXPECT_TRUE(tavlo::test::spinUntil(
        [&] { return QFileInfo(file()).size() > before + 2000 * 4096 && WalRecord::isOwnLog(file()); }));
    await(writeBoth("two", 2.0));
    EXPECT_TRUE(WalRecord::isOwnLog(file()));
}

} // namespace
} // namespace tavlo::db::test
