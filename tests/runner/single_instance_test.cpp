/*
 * Checks that one running copy holds the claim, that a later copy can ask it to raise its window,
 * and that a folder open to others is refused for the lock and socket. The fixture points
 * XDG_RUNTIME_DIR and TMPDIR into a temporary tree, which has to happen before a SingleInstance is
 * made or userRuntimeDir is called. The tests then work on the same paths from outside, changing
 * modes and planting files, and compare what the guard and the folder lookup make of them.
 */
#include "runner/single_instance.h"
#include "runner/user_runtime_dir.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavlo::runner;

namespace {

// Points the guard at a fresh runtime folder (and a fresh temporary folder for its fallback).
class RuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_root.isValid());
        _runtime = QDir(_root.path()).filePath(QStringLiteral("runtime"));
        _temp = QDir(_root.path()).filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(_runtime));
        ASSERT_TRUE(QDir().mkpath(_temp));
        // mkpath leaves the mode to the umask, so it is set outright; with group or other bits
        // left on, the lookup would go to the fallback under TMPDIR.
        ASSERT_EQ(::chmod(QFile::encodeName(_runtime).constData(), 0700), 0);
        _oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        _oldTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_runtime));
        qputenv("TMPDIR", QFile::encodeName(_temp));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", _oldRuntime);
        qputenv("TMPDIR", _oldTemp);
    }

    QString fallback() const
    {
        // Holds the effective user id, so it has to match the name userRuntimeDir builds for the
        // same user.
        return QDir(_temp).filePath(QStringLiteral("tavlo-runtime-%1").arg(::geteuid()));
    }

    QTemporaryDir _root;
    QString _runtime;
    QString _temp;
    QByteArray _oldRuntime;
    QByteArray _oldTemp;
};

mode_t modeOf(const QString& path)
{
    // Zeroed first, so a path that lstat cannot read gives mode 0; lstat looks at a link itself
    // and not at its target.
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST_F(RuntimeFolder, OneClaimAtATimeAndTheLockIsOwnerOnly)
{
    auto first = std::make_unique<SingleInstance>();
    EXPECT_TRUE(first->isFirst());
    EXPECT_TRUE(first->problem().isEmpty()) << first->problem().toStdString();
    {
        // Refused even within one process, and losing the claim is an ordinary answer, so
        // problem() stays empty.
        SingleInstance second;
        EXPECT_FALSE(second.isFirst());
        EXPECT_TRUE(second.problem().isEmpty());
    }
    const QString lock = QDir(_runtime).filePath(QStringLiteral("QUVTavloRunning.lock"));
    EXPECT_EQ(modeOf(lock), mode_t(0600));
    first.reset();
    // The file stays; only the lock on it decides.
    ASSERT_TRUE(QFile::exists(lock));
    SingleInstance next;
    EXPECT_TRUE(next.isFirst());
}

TEST_F(RuntimeFolder, ALaterCopyReachesTheRunningOne)
{
    SingleInstance first;
    ASSERT_TRUE(first.isFirst());
    // Still starting: nobody listens yet, and asking neither waits nor fails.
    SingleInstance early;
    ASSERT_FALSE(early.isFirst());
    early.askToRaise();

    // A killed copy's socket file is left behind; the next running copy takes its place.
    QFile stale(QDir(_runtime).filePath(QStringLiteral("QUVTavloRunning.sock")));
    // A plain file is enough here: it occupies the path the socket needs, so serve() has to
    // replace it.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    QWidget window;
    int raised = 0;
    ASSERT_TRUE(first.serve(&window, [&raised] { ++raised; })) << first.problem().toStdString();
    // The mask 077 keeps the group and other bits; the owner's bits may be anything.
    EXPECT_EQ(modeOf(stale.fileName()) & 077, mode_t(0));
    SingleInstance later;
    ASSERT_FALSE(later.isFirst());
    later.askToRaise();
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return raised == 1; }));
    later.askToRaise();
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return raised == 2; }));
    // A later copy never serves.
    EXPECT_FALSE(later.serve(&window, [] {}));
}

TEST_F(RuntimeFolder, AnOpenRuntimeFolderIsNotTrusted)
{
    const struct {
        const char* name;
        mode_t runtimeMode;
        bool fallbackPrepared; // an open folder of the fallback's name is already there
        bool expectFallback;
    } cases[] {
        { "owner-only runtime folder", 0700, false, false },
        { "a runtime folder others may enter", 0755, false, true },
        { "a runtime folder others may write", 0777, false, true },
        { "the fallback taken over by an open folder", 0755, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second and third rows leave a fallback folder behind; without this the next row
        // would start from it.
        QDir(fallback()).removeRecursively();
        ASSERT_EQ(::chmod(QFile::encodeName(_runtime).constData(), c.runtimeMode), 0);
        if (c.fallbackPrepared) {
            // With the runtime folder at 0755 and this one at 0777, neither candidate is left and
            // the answer is empty.
            ASSERT_TRUE(QDir().mkpath(fallback()));
            ASSERT_EQ(::chmod(QFile::encodeName(fallback()).constData(), 0777), 0);
        }
        QString why;
        const QString dir = userRuntimeDir(&why);
        if (c.runtimeMode == 0700) {
            EXPECT_EQ(dir, _runtime);
        } else if (c.expectFallback) {
            EXPECT_EQ(dir, fallback());
            EXPECT_EQ(modeOf(fallback()), mode_t(0700));
            EXPECT_FALSE(why.isEmpty());
        } else {
            EXPECT_TRUE(dir.isEmpty());
            EXPECT_FALSE(why.isEmpty());
            // Undecided, the program starts rather than refusing the shop, and says why.
            SingleInstance guard;
            EXPECT_TRUE(guard.isFirst());
            EXPECT_FALSE(guard.problem().isEmpty());
            QWidget window;
            EXPECT_FALSE(guard.serve(&window, [] {}));
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(_runtime).constData(), 0700), 0);
}

TEST_F(RuntimeFolder, ALinkIsNoFolder)
{
    const QString link = QDir(_root.path()).filePath(QStringLiteral("link"));
    // The target itself passes the check below, so the refusal of the link is due to the link
    // alone.
    ASSERT_EQ(::symlink(QFile::encodeName(_runtime).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(isOwnerOnlyDir(_runtime));
    EXPECT_FALSE(isOwnerOnlyDir(link));
    EXPECT_FALSE(isOwnerOnlyDir(QDir(_root.path()).filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(isOwnerOnlyDir(QString()));
}
