// The built program in real processes: each test gets a fresh support folder and runtime folder,
// and waits for the program's own log lines or for its end, never for a guessed time.
#include "runner/single_instance.h"

#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>

#ifndef TAVLO_PROGRAM
#error "TAVLO_PROGRAM names the built program"
#endif

using tavlo::test::answerWaitMs;
using tavlo::test::spinUntil;

namespace {

// The folders of one user: the runtime folder that holds the claim and the standard data folders.
class UserFolders {
public:
    explicit UserFolders(const QString& root)
        : _root(root)
    {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
    }

    QString runtime() const { return QDir(_root).filePath(QStringLiteral("runtime")); }
    QString support() const { return QDir(_root).filePath(QStringLiteral("data/QUV/Tavlo")); }
    QString logFile() const { return QDir(support()).filePath(QStringLiteral("tavlo-diag.log")); }

    QProcessEnvironment environment(bool onDisplay) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(_root).filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(_root).filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(_root).filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QDir(_root).filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
            onDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        return env;
    }

    QString log() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Every file and folder below the support folder.
    std::set<QString> supportEntries() const
    {
        std::set<QString> names;
        QDirIterator it(support(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            names.insert(it.next());
        return names;
    }

private:
    QString _root;
};

class Program {
public:
    Program(const UserFolders& user, bool onDisplay = false, const QStringList& arguments = {})
        : _process(std::make_unique<QProcess>())
    {
        _process->setProcessEnvironment(user.environment(onDisplay));
        _process->setProcessChannelMode(QProcess::ForwardedChannels);
        _process->start(QStringLiteral(TAVLO_PROGRAM), arguments);
    }
    ~Program()
    {
        if (_process->state() != QProcess::NotRunning) {
            _process->kill();
            _process->waitForFinished(answerWaitMs);
        }
    }

    QProcess& process() { return *_process; }
    qint64 pid() const { return _process->processId(); }
    bool running() const { return _process->state() != QProcess::NotRunning; }
    bool ended() const { return _process->state() == QProcess::NotRunning; }
    bool waitEnd()
    {
        return _process->state() == QProcess::NotRunning || _process->waitForFinished(answerWaitMs);
    }
    bool endedWith0() const
    {
        return _process->state() == QProcess::NotRunning && _process->exitStatus() == QProcess::NormalExit
            && _process->exitCode() == 0;
    }
    // SIGKILL: nothing of the program runs after it.
    void kill()
    {
        _process->kill();
        _process->waitForFinished(answerWaitMs);
    }

private:
    std::unique_ptr<QProcess> _process;
};

QString shownLine(qint64 pid)
{
    return QStringLiteral("[runner] main window shown (pid %1,").arg(pid);
}

// Waits until the log holds `text` or the program has ended.
bool waitForLog(const UserFolders& user, Program& program, const QString& text)
{
    spinUntil([&] { return user.log().contains(text) || program.ended(); });
    return user.log().contains(text);
}

// Starts a later copy while one runs and waits for its end: whether it ended with 0. How fast
// it ends is measured by tools/runner_bench, not here.
bool secondStartEndsWith0(const UserFolders& user, bool onDisplay)
{
    Program second(user, onDisplay);
    second.waitEnd();
    return second.endedWith0();
}

class RunnerProcess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_root.isValid()); }

    QString folder(const char* name) const { return QDir(_root.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir _root;
};

} // namespace

TEST_F(RunnerProcess, ASecondStartRaisesTheRunningCopyAndEndsWith0)
{
    UserFolders user(folder("user"));
    Program first(user, false, { QStringLiteral("two words"), QString() });
    ASSERT_TRUE(waitForLog(user, first, shownLine(first.pid()) + QStringLiteral(" 2 arguments handed on)")))
        << user.log().toStdString();
    // Once the database is open in its journal mode and its log recorded, the first copy has made
    // its files.
    ASSERT_TRUE(spinUntil([&] {
        return QFileInfo::exists(QDir(user.support()).filePath(QStringLiteral("tavlo.sqlite-wal.id")))
            || first.ended();
    }));
    const std::set<QString> before = user.supportEntries();

    const QString asked = QStringLiteral("[runner] raise asked by a later start");
    for (int run = 0; run < 7; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(secondStartEndsWith0(user, false));
        // The running copy logs each raise.
        EXPECT_TRUE(spinUntil([&] { return user.log().count(asked) > run || first.ended(); }));
        EXPECT_EQ(user.log().count(asked), run + 1) << user.log().toStdString();
    }
    EXPECT_TRUE(first.running());
    // The later copies wrote nothing: no file of theirs in the support folder. The running copy's
    // log and its record come and go with its own commits and checkpoints.
    const std::set<QString> after = user.supportEntries();
    QStringList added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    added.removeIf([](const QString& name) {
        return name == QStringLiteral("tavlo.sqlite-wal") || name == QStringLiteral("tavlo.sqlite-shm")
            || name == QStringLiteral("tavlo.sqlite-wal.id");
    });
    EXPECT_TRUE(added.isEmpty()) << added.join(u' ').toStdString();
}

TEST_F(RunnerProcess, AStartWhileTheRunningCopyIsStillStartingEndsWith0AndWritesNothing)
{
    UserFolders user(folder("user"));
    // The claim is held as a copy holds it before its window exists: no socket to reach yet.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(user.runtime()));
    tavlo::runner::SingleInstance starting;
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    ASSERT_TRUE(starting.isFirst());

    EXPECT_TRUE(secondStartEndsWith0(user, false));
    // Not even the support folder was made.
    EXPECT_FALSE(QFileInfo::exists(user.support()));
}

TEST_F(RunnerProcess, AKilledCopyDoesNotStopTheNextStart)
{
    UserFolders user(folder("user"));
    {
        Program first(user);
        ASSERT_TRUE(waitForLog(user, first, shownLine(first.pid()))) << user.log().toStdString();
        first.kill();
    }
    // Its lock file and socket file are still there.
    EXPECT_TRUE(QFileInfo::exists(QDir(user.runtime()).filePath(QStringLiteral("QUVTavloRunning.lock"))));
    Program next(user);
    ASSERT_TRUE(waitForLog(user, next, shownLine(next.pid()))) << user.log().toStdString();
    EXPECT_TRUE(next.running());
    // And it is the copy a later start reaches.
    EXPECT_TRUE(secondStartEndsWith0(user, false));
    EXPECT_TRUE(waitForLog(user, next, QStringLiteral("[runner] raise asked by a later start")));
}

TEST_F(RunnerProcess, AShutdownSignalClosesAsTheWindowDoesAndLeavesNoLogBesideTheData)
{
    // A system shutdown, a logout or a closed terminal: the program used to be cut off with its
    // write-ahead log beside the data file, and the next start took that for a foreign log.
    const struct {
        int number;
        const char* name;
    } shutdowns[] = { { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" }, { SIGHUP, "SIGHUP" } };
    for (const auto& sent : shutdowns) {
        SCOPED_TRACE(sent.name);
        UserFolders user(folder(sent.name));
        const QString wal = QDir(user.support()).filePath(QStringLiteral("tavlo.sqlite-wal"));
        Program program(user);
        ASSERT_TRUE(waitForLog(user, program, shownLine(program.pid()))) << user.log().toStdString();
        ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(wal) || program.ended(); }));
        ASSERT_EQ(::kill(pid_t(program.pid()), sent.number), 0);
        ASSERT_TRUE(program.waitEnd());
        EXPECT_TRUE(program.endedWith0());
        EXPECT_TRUE(user.log().contains(
            QStringLiteral("[runner] ended by signal %1: closing as the window's close does")
                .arg(sent.number)))
            << user.log().toStdString();
        EXPECT_FALSE(QFileInfo::exists(wal)) << "the database was not closed";

        // And the next start opens the file as it is, keeping nothing aside.
        Program next(user);
        ASSERT_TRUE(waitForLog(user, next, shownLine(next.pid()))) << user.log().toStdString();
        EXPECT_FALSE(user.log().contains(QStringLiteral("a log file lay beside the database")))
            << user.log().toStdString();
        next.kill();
    }
}

// A sale committed while the program runs, through the program's own database code on a second
// connection, as a second till would write it: its frames go into the running program's log.
void commitSale(const QString& database, const QString& guid)
{
    tavlo::db::AppDatabase till(database);
    tavlo::test::await(till.run([guid](tavlo::db::DbContext& c) {
        c.execute(QStringLiteral("INSERT INTO tblSaleInvoice (Guid, IType, INum, IDate, Total) "
                                 "VALUES (?, 22, 1, '2026-12-24 10:00:00', 12.5)"),
            { guid });
    }));
    // Not the last connection: closing it leaves the log as it is.
    tavlo::test::await(till.close());
}

// Whether the file itself, without any log beside it, holds the sale.
bool fileHoldsSale(const QString& database, const QString& guid)
{
    sqlite3* handle = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(database).toEncoded() + "?immutable=1";
    bool holds = false;
    if (sqlite3_open_v2(uri.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT 1 FROM tblSaleInvoice WHERE Guid = ?", -1, &stmt, nullptr)
            == SQLITE_OK) {
            const QByteArray text = guid.toUtf8();
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            holds = sqlite3_step(stmt) == SQLITE_ROW;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(handle);
    return holds;
}

// A copy killed after a committed sale leaves the shop's own log: the next start recovers it where
// it lies. A log that another shop's file wrote, copied beside, is kept aside as before.
TEST_F(RunnerProcess, AKilledCopysOwnLogIsRecoveredAndAForeignOneKeptAside)
{
    const QString keptLine = QStringLiteral("a log file lay beside the database");
    const QString ownLine = QStringLiteral("open: the database's own log lay beside it");
    // Runs a copy, commits a sale into its log and kills it: the log stays beside the file.
    auto killAfterSale = [](const UserFolders& user, const QString& guid) {
        const QString database = QDir(user.support()).filePath(QStringLiteral("tavlo.sqlite"));
        Program program(user);
        EXPECT_TRUE(waitForLog(user, program, shownLine(program.pid()))) << user.log().toStdString();
        // The open has begun the log and recorded it: the copy's connection is there, so the
        // sale's connection is not the last one and leaves the log as it is.
        EXPECT_TRUE(spinUntil(
            [&] { return QFileInfo::exists(database + QStringLiteral("-wal.id")) || program.ended(); }));
        commitSale(database, guid);
        EXPECT_TRUE(QFileInfo::exists(database + QStringLiteral("-wal.id"))) << "no record of the log";
        program.kill();
        EXPECT_GT(QFileInfo(database + QStringLiteral("-wal")).size(), 32);
    };
    auto keptAside = [](const UserFolders& user) {
        return QDir(user.support()).entryList({ QStringLiteral("tavlo.sqlite.damaged-*") });
    };

    UserFolders shop(folder("shop"));
    const QString database = QDir(shop.support()).filePath(QStringLiteral("tavlo.sqlite"));
    killAfterSale(shop, QStringLiteral("sale-1"));
    ASSERT_FALSE(HasFailure());
    {
        Program next(shop);
        ASSERT_TRUE(waitForLog(shop, next, shownLine(next.pid()))) << shop.log().toStdString();
        // The open's lines come once the database has answered, the window perhaps first.
        EXPECT_TRUE(waitForLog(shop, next, ownLine)) << shop.log().toStdString();
        EXPECT_EQ(shop.log().count(ownLine), 1) << shop.log().toStdString();
        EXPECT_FALSE(shop.log().contains(keptLine)) << shop.log().toStdString();
        EXPECT_TRUE(keptAside(shop).isEmpty()) << keptAside(shop).join(u' ').toStdString();
        // Closed as a shutdown closes it: the log is folded into the file, sale and all.
        ASSERT_EQ(::kill(pid_t(next.pid()), SIGTERM), 0);
        ASSERT_TRUE(next.waitEnd());
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal.id")));
        EXPECT_TRUE(fileHoldsSale(database, QStringLiteral("sale-1")));
    }

    // Killed again, then another shop's log is copied over this one's; the record stays.
    killAfterSale(shop, QStringLiteral("sale-2"));
    UserFolders other(folder("other"));
    killAfterSale(other, QStringLiteral("theirs"));
    ASSERT_FALSE(HasFailure());
    const QString otherDatabase = QDir(other.support()).filePath(QStringLiteral("tavlo.sqlite"));
    ASSERT_TRUE(QFile::remove(database + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::copy(otherDatabase + QStringLiteral("-wal"), database + QStringLiteral("-wal")));
    Program after(shop);
    ASSERT_TRUE(waitForLog(shop, after, shownLine(after.pid()))) << shop.log().toStdString();
    EXPECT_TRUE(waitForLog(shop, after, keptLine)) << shop.log().toStdString();
    EXPECT_EQ(shop.log().count(ownLine), 1) << shop.log().toStdString();
    EXPECT_FALSE(keptAside(shop).isEmpty());
    after.kill();
}

TEST_F(RunnerProcess, AnotherUsersCopyStartsNormally)
{
    UserFolders one(folder("one"));
    UserFolders other(folder("other"));
    Program first(one);
    ASSERT_TRUE(waitForLog(one, first, shownLine(first.pid()))) << one.log().toStdString();
    Program second(other);
    ASSERT_TRUE(waitForLog(other, second, shownLine(second.pid()))) << other.log().toStdString();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
    EXPECT_FALSE(one.log().contains(QStringLiteral("raise asked")));
}

TEST_F(RunnerProcess, TwoStartsAtOnceRunExactlyOneTwentyTimes)
{
    UserFolders user(folder("user"));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Program a(user);
        Program b(user);
        ASSERT_TRUE(spinUntil([&] { return a.ended() || b.ended(); }));
        Program& loser = a.ended() ? a : b;
        Program& winner = a.ended() ? b : a;
        EXPECT_TRUE(loser.endedWith0());
        ASSERT_TRUE(waitForLog(user, winner, shownLine(winner.pid()))) << user.log().toStdString();
        EXPECT_TRUE(winner.running());
        EXPECT_FALSE(user.log().contains(shownLine(loser.pid())));
        // Killed, so that the next round also starts over a killed copy's files.
        winner.kill();
    }
}

// Under a real display (the test's CTest entry runs it under Xvfb): the raised window is shown
// and active afterwards.
TEST_F(RunnerProcess, XvfbRaiseLeavesTheWindowShownAndActive)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display (the runner_processes_xvfb entry)";
    UserFolders user(folder("user"));
    Program first(user, true);
    ASSERT_TRUE(waitForLog(user, first, shownLine(first.pid()))) << user.log().toStdString();
    // Another user's copy on the same display takes the front.
    UserFolders other(folder("other"));
    Program elsewhere(other, true);
    ASSERT_TRUE(waitForLog(other, elsewhere, shownLine(elsewhere.pid()))) << other.log().toStdString();

    EXPECT_TRUE(secondStartEndsWith0(user, true));
    ASSERT_TRUE(spinUntil([&] {
        return user.log().contains(QStringLiteral("[runner] raise done"))
            || user.log().contains(QStringLiteral("[runner] raise refused"));
    })) << user.log().toStdString();
    EXPECT_TRUE(
        user.log().contains(QStringLiteral("[runner] raise done: the main window is shown and active")))
        << user.log().toStdString();
    // Whether the other copy had taken the front first depends on the display's focus rules.
    const QRegularExpression asked(
        QStringLiteral("raise asked by a later start \\(the window was ([a-z ]+)\\)"));
    std::printf(
        "under Xvfb the window was %s before the raise\n", qPrintable(asked.match(user.log()).captured(1)));
}
