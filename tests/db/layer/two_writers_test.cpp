// Two processes saving on one file: each write that meets the other's waits for it (the busy
// timeout) instead of failing with "Data busy", and every save lands once.
#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/schema_setup/schema_setup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace tavlo::test {
namespace {

constexpr int twoWritersSaves = 150;
const char* const twoWritersFileVar = "TAVLO_TWO_WRITERS_FILE";
const char* const twoWritersTagVar = "TAVLO_TWO_WRITERS_TAG";

// The child's part: run only when the parent below starts this binary with the variables set.
TEST(TwoWritersChild, SavesItsShare)
{
    const QString path = qEnvironmentVariable(twoWritersFileVar);
    const QString tag = qEnvironmentVariable(twoWritersTagVar);
    if (path.isEmpty() || tag.isEmpty())
        GTEST_SKIP() << "started by TwoWriters only";
    db::AppDatabase database(path);
    int refused = 0;
    for (int i = 0; i < twoWritersSaves; ++i) {
        const QString key = QStringLiteral("%1-%2").arg(tag).arg(i);
        try {
            // A read, then a write, in one transaction, as a document save does.
            await(database.transaction([key](db::DbContext& c) {
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloMeta"));
                db::schema_setup::metaSet(c, key, QStringLiteral("saved"));
            }));
        } catch (const std::exception& e) {
            ++refused;
            std::fprintf(stderr, "save %s refused: %s\n", qPrintable(key), e.what());
        }
    }
    await(database.close());
    EXPECT_EQ(refused, 0);
}

TEST(TwoWriters, EverySaveOfTwoProcessesLands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tavlo.sqlite"));
    {
        db::AppDatabase database(path);
        await(database.metaSet(QStringLiteral("made"), QStringLiteral("yes")));
        await(database.close());
    }
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& tag : { QStringLiteral("a"), QStringLiteral("b") }) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(twoWritersFileVar), path);
        env.insert(QString::fromLatin1(twoWritersTagVar), tag);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=TwoWritersChild.SavesItsShare") });
        ASSERT_TRUE(child->waitForStarted());
        children.push_back(std::move(child));
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(600000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }

    // Neither process took the other's log for a stray one: nothing was set aside. Looked at
    // before this process opens the file: two closes that overlap can each find the other still
    // attached and leave the log behind, and a log nobody holds is a stray one at the next open.
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());

    db::AppDatabase database(path);
    const qint64 rows = await(database.run([](db::DbContext& c) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTavloMeta WHERE Value = 'saved'")).toInt();
    }));
    await(database.close());
    EXPECT_EQ(rows, 2 * twoWritersSaves);
}

} // namespace
} // namespace tavlo::test
