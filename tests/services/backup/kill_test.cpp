// Kills a child process at random moments while it backs up, restores or swaps the shop database,
// and checks after each kill that the database opens with whole data: the old or the new.
#include "services/backup/backup_files.h"
#include "tavlo/services/backup_service.h"
#include "tavlo/services/data_repair.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlo::test {
namespace {

constexpr int killRoundsPerMode = 17;

QString killFile(const QString& dir, const char* name)
{
    return QDir(dir).filePath(QString::fromLatin1(name));
}

// The child's work: the operation over and over, until it is killed (or a minute has passed).
// Tells the parent through `readyFd` once it starts.
void runKillLoop(const QString& mode, const QString& dir, int readyFd)
{
    db::AppDirs::setSupportDir(dir);
    const QString live = db::AppDirs::databaseFile();
    const QString copies[] = { killFile(dir, "copy-a.sqlite"), killFile(dir, "copy-b.sqlite") };
    std::unique_ptr<db::AppDatabase> open;
    auto reopen = [&] {
        open = std::make_unique<db::AppDatabase>(live);
        await(db::probeOpen(*open));
        return QtFuture::makeReadyFuture();
    };
    if (mode != QLatin1String("restore"))
        reopen();
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1)
        return;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < 60000; ++round) {
        if (mode == QLatin1String("backup")) {
            await(open->metaSet(
                QStringLiteral("marker"), round % 2 ? QStringLiteral("b") : QStringLiteral("a")));
            await(BackupService(open.get())
                      .autoBackup(killFile(dir, "backups"), nullptr, QStringLiteral("Shop")));
        } else if (mode == QLatin1String("restore")) {
            await(DataRepair::restore(copies[round % 2]));
        } else {
            await(BackupService::swapDatabase(
                copies[round % 2], [&] { return open->close(); }, reopen));
        }
    }
}

class BackupKillTest : public ::testing::Test {
protected:
    struct Run {
        QString mode;
        QString dir;
        pid_t pid = -1;
        int readyFd = -1;
        int kills = 0;
    };

    // A copy of this process that runs the operation; the parent does nothing else meanwhile.
    void startChild(Run& run)
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            try {
                runKillLoop(run.mode, run.dir, fds[1]);
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(fds[1]);
        run.pid = pid;
        run.readyFd = fds[0];
    }

    // Waits until the child works, lets it go on for a random while, then kills it.
    void killChild(Run& run)
    {
        pollfd wait { run.readyFd, POLLIN, 0 };
        const bool started = ::poll(&wait, 1, 20000) == 1;
        char ready = 0;
        const bool told = started && ::read(run.readyFd, &ready, 1) == 1;
        ::close(run.readyFd);
        if (told)
            QThread::usleep(QRandomGenerator::global()->bounded(0, 30000));
        ::kill(run.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
        ASSERT_TRUE(told) << run.mode.toStdString() << ": the child did not start";
        ASSERT_TRUE(WIFSIGNALED(status)) << run.mode.toStdString() << ": the child ended by itself";
        ++run.kills;
    }

    // The shop database opens with whole data, and no half file stands under a backup's name.
    void checkAfterKill(const Run& run)
    {
        const QString live = killFile(run.dir, "tavlo.sqlite");
        const QString marker = shopMarker(live);
        EXPECT_TRUE(marker == QLatin1String("a") || marker == QLatin1String("b"))
            << run.mode.toStdString() << " after kill " << run.kills << ": marker \"" << marker.toStdString()
            << "\"";
        const DbCheck check = DataRepair::checkFile(live);
        EXPECT_EQ(check.health, DbHealth::ok) << run.mode.toStdString() << ": " << check.detail.toStdString();
        const QDir backups(killFile(run.dir, "backups"));
        for (const QString& name : backups.entryList({ QStringLiteral("tavlo-backup*.sqlite") }, QDir::Files))
            EXPECT_TRUE(DataRepair::usable(backups.filePath(name))) << name.toStdString();
    }
};

TEST_F(BackupKillTest, TheShopDatabaseSurvivesAKillAtAnyMoment)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    std::vector<Run> runs;
    for (const char* mode : { "backup", "restore", "swap" }) {
        Run run;
        run.mode = QString::fromLatin1(mode);
        run.dir = QDir(root.path()).filePath(run.mode);
        ASSERT_TRUE(QDir().mkpath(run.dir));
        makeShopFile(killFile(run.dir, "tavlo.sqlite"), QStringLiteral("a"));
        makeShopFile(killFile(run.dir, "copy-a.sqlite"), QStringLiteral("a"));
        makeShopFile(killFile(run.dir, "copy-b.sqlite"), QStringLiteral("b"));
        runs.push_back(std::move(run));
    }
    // The three children work side by side; each round kills each of them once.
    for (int round = 0; round < killRoundsPerMode; ++round) {
        for (Run& run : runs)
            startChild(run);
        for (Run& run : runs)
            killChild(run);
        for (Run& run : runs)
            checkAfterKill(run);
        if (HasFailure())
            break;
    }
    for (const Run& run : runs)
        EXPECT_EQ(run.kills, killRoundsPerMode) << run.mode.toStdString();
}

} // namespace
} // namespace tavlo::test
