// Another process opening the shop's file while the program runs on it (a second till, a support
// tool) saves beside the running connection and closes: the running connection's log and its
// record stay where they are, as they were, since the running connection still writes into them.
#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/wal_record.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace tavlo::test {
namespace {

const char* const secondProcessFileVar = "TAVLO_SECOND_PROCESS_FILE";

QString logOf(const QString& path)
{
    return path + QStringLiteral("-wal");
}

qint64 savedRows(db::AppDatabase& database)
{
    return await(database.run([](db::DbContext& c) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloMeta WHERE Key LIKE 'saved-%'")).toInt();
    }));
}

// The child's part: run only when the test below starts this binary with the variable set.
TEST(SecondProcessChild, SavesAndCloses)
{
    const QString path = qEnvironmentVariable(secondProcessFileVar);
    if (path.isEmpty())
        GTEST_SKIP() << "started by SecondProcess only";
    db::AppDatabase database(path);
    await(database.metaSet(QStringLiteral("saved-child"), QStringLiteral("yes")));
    await(database.close());
}

TEST(SecondProcess, LeavesTheRunningConnectionsLogAndRecordInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tavlo.sqlite"));
    db::AppDatabase running(path);
    await(running.metaSet(QStringLiteral("saved-before"), QStringLiteral("yes")));
    ASSERT_GT(QFileInfo(logOf(path)).size(), 32);
    ASSERT_TRUE(QFileInfo::exists(db::WalRecord::recordPath(path)));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(secondProcessFileVar), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SecondProcessChild.SavesAndCloses") });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(600000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // The child's close was not the last connection's: it folded nothing back, moved nothing aside,
    // and left a record by which a run cut off now would have its log recovered as its own (the
    // log itself may have begun again, the running side having folded it back while idle).
    EXPECT_GT(QFileInfo(logOf(path)).size(), 32);
    EXPECT_TRUE(db::WalRecord::isOwnLog(path));
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());

    // The running connection goes on in the same log and sees the child's save.
    await(running.metaSet(QStringLiteral("saved-after"), QStringLiteral("yes")));
    EXPECT_EQ(savedRows(running), 3);
    EXPECT_TRUE(db::WalRecord::isOwnLog(path));
    await(running.close());

    // Its close was the last: the log is in the file, and the file holds all three saves.
    EXPECT_FALSE(QFileInfo::exists(logOf(path)));
    db::AppDatabase reopened(path);
    EXPECT_EQ(savedRows(reopened), 3);
    await(reopened.close());
}

} // namespace
} // namespace tavlo::test
