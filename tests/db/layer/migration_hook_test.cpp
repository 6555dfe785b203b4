/*
 * Checks when DbWorker runs its migration hooks and when it stores the new version. A Recorder
 * supplies hooks that log their name and the version they saw, and the log is compared after a job
 * has been awaited, since the first job brings the open to light. Stored versions are then read by
 * a separate worker that has no hooks. A failed upgrade must leave both the table and the version
 * as they were.
 */
#include "support/test_support.h"
#include "tavlo/db/db_worker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tavlo;
using namespace tavlo::db;
using tavlo::test::await;

namespace {

// A type of its own shows that the hook's error reaches the caller unchanged.
struct HookFailure : std::runtime_error {
    HookFailure()
        : std::runtime_error("hook failed")
    {
    }
};

// Records the order in which the hooks run and what version they saw.
struct Recorder {
    // Read this after a job has been awaited, when the hooks have run.
    QStringList calls;
    bool failUpgrade = false;

    // The hooks capture this, so the Recorder must outlive the worker; the tests declare it first.
    // The upgrade adds its column before it may throw, so a failure has something to roll back.
    DbMigration migration(int target)
    {
        DbMigration m;
        m.targetVersion = target;
        m.create = [this](DbContext& c) {
            calls << QStringLiteral("create@%1").arg(c.userVersion());
            c.executeScript(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        };
        m.upgrade = [this](DbContext& c, int from, int to) {
            calls << QStringLiteral("upgrade %1->%2").arg(from).arg(to);
            c.transaction([&] {
                c.execute(QStringLiteral("ALTER TABLE t ADD COLUMN w INTEGER NOT NULL DEFAULT 0"));
                if (failUpgrade)
                    throw HookFailure();
            });
        };
        m.beforeOpen
            = [this](DbContext& c) { calls << QStringLiteral("beforeOpen@%1").arg(c.userVersion()); };
        return m;
    }
};

// Opens the file without a migration, so no hook runs and the version is the one on disk.
int storedVersion(const QString& path)
{
    DbWorker w(path);
    return int(await(w.run([](DbContext& c) { return c.userVersion(); })));
}

class MigrationHookTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("m.sqlite")); }
    QTemporaryDir dir;
};

TEST_F(MigrationHookTest, NewFileIsCreatedThenOpenedThenStamped)
{
    Recorder r;
    {
        DbWorker w(path(), r.migration(3));
        EXPECT_EQ(await(w.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); })), 1);
        await(w.run([](DbContext&) {}));
    }
    // Two jobs ran, but each hook is logged once. beforeOpen still sees 0, so the target version
    // is stored after it.
    EXPECT_EQ(r.calls, (QStringList { QStringLiteral("create@0"), QStringLiteral("beforeOpen@0") }));
    EXPECT_EQ(storedVersion(path()), 3);
}

TEST_F(MigrationHookTest, OlderFileIsUpgradedCurrentFileOnlyOpened)
{
    {
        Recorder first;
        DbWorker w(path(), first.migration(2));
        await(w.run([](DbContext& c) { c.execute(QStringLiteral("INSERT INTO t (v) VALUES (5)")); }));
    }
    Recorder r;
    {
        DbWorker w(path(), r.migration(3));
        await(w.run([](DbContext&) {}));
    }
    // beforeOpen sees 2 even though the upgrade is done, because the new version is stored last.
    EXPECT_EQ(r.calls, (QStringList { QStringLiteral("upgrade 2->3"), QStringLiteral("beforeOpen@2") }));
    EXPECT_EQ(storedVersion(path()), 3);

    Recorder current;
    {
        DbWorker w(path(), current.migration(3));
        await(w.run([](DbContext&) {}));
    }
    EXPECT_EQ(current.calls, QStringList { QStringLiteral("beforeOpen@3") });
}

TEST_F(MigrationHookTest, FailedUpgradeFailsTheFirstStatementAndKeepsTheOldVersion)
{
    {
        Recorder first;
        DbWorker w(path(), first.migration(2));
        await(w.run([](DbContext& c) { c.execute(QStringLiteral("INSERT INTO t (v) VALUES (5)")); }));
    }
    Recorder r;
    r.failUpgrade = true;
    {
        DbWorker w(path(), r.migration(3));
        EXPECT_THROW(await(w.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT 1")).toInt(); })),
            HookFailure);
        // A failed upgrade must stop the open before beforeOpen.
        EXPECT_FALSE(r.calls.contains(QStringLiteral("beforeOpen@2")));
        // The next statement tries the open again.
        EXPECT_THROW(await(w.run([](DbContext&) {})), HookFailure);
    }
    EXPECT_EQ(storedVersion(path()), 2);
    DbWorker plain(path());
    const SqlRows cols
        = await(plain.run([](DbContext& c) { return c.select(QStringLiteral("PRAGMA table_info(t)")); }));
    EXPECT_EQ(cols.size(), 1u) << "the failed upgrade's column must be rolled back";
    EXPECT_EQ(
        await(plain.run([](DbContext& c) { return c.scalar(QStringLiteral("SELECT v FROM t")).toInt(); })),
        5);
}

} // namespace
