// The open of a shop file after a run was cut off, its log beside the file:
//   crash_open_bench [--rounds N] [--rows N] [--logRows N]   (15 rounds, 20,000 rows, 2,000 in the log)
// makes a shop file of `rows` rows of the meta store (about 1 kB each) in a temporary folder, then
// two crash images, each left by a child process killed with SIGKILL: one killed after its commits
// (the ordinary crash) and one whose record was left in a checkpoint (its close met another
// connection holding the file), each with `logRows` rows in its log. Each round copies an image
// into place (not timed) and times the open up to the answer of its first statement. Beside them,
// in the same rounds: the floor, the open of the same file closed cleanly (no log) plus reading
// the log's bytes raw, and SQLite alone opening the ordinary crash image.
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_database_work.h"
#include "tavlo/db/db_context.h"
#include "tavlo/db/start_probe.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace tavlo;

namespace {

const QStringList companions { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
    QStringLiteral("-wal.id") };

void writeRows(db::AppDatabase& database, const QString& prefix, int rows)
{
    const QString filler(1000, u'x');
    constexpr int perCommit = 500;
    for (int from = 0; from < rows; from += perCommit) {
        tools::wait(database.transaction([&, from](db::DbContext& c) {
            for (int i = from; i < std::min(rows, from + perCommit); ++i)
                c.execute(QStringLiteral("INSERT INTO tblTavloMeta (Key, Value) VALUES (?, ?)"),
                    { QStringLiteral("%1-%2").arg(prefix).arg(i), filler },
                    { QStringLiteral("tblTavloMeta") });
        }));
    }
}

// In a child killed once it is done: what a crash leaves on disk.
bool leaveCrash(const QString& live, int logRows, bool inCheckpoint)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        {
            db::AppDatabase open(live);
            writeRows(open, QStringLiteral("log"), logRows);
            if (inCheckpoint) {
                sqlite3* holder = nullptr;
                sqlite3_open_v2(live.toUtf8().constData(), &holder, SQLITE_OPEN_READONLY, nullptr);
                sqlite3_exec(holder, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
                tools::wait(open.close());
            }
            ::kill(::getpid(), SIGKILL);
        }
        ::_exit(3);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

void copySet(const QString& from, const QString& to)
{
    for (const QString& suffix : companions) {
        QFile::remove(to + suffix);
        if (QFile::exists(from + suffix))
            QFile::copy(from + suffix, to + suffix);
    }
    // In place, as the crash left it: the data file keeps the time of its last write.
    QFile file(to);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
}

double openMs(const QString& live)
{
    QElapsedTimer t;
    t.start();
    auto database = std::make_unique<db::AppDatabase>(live);
    tools::wait(db::probeOpen(*database));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!database->keptAsideAtOpen().isEmpty())
        std::fprintf(stderr, "a log was set aside: the figure is not the crash's\n");
    tools::wait(database->close());
    return ms;
}

double rawLogReadMs(const QString& live)
{
    QElapsedTimer t;
    t.start();
    QFile log(live + QStringLiteral("-wal"));
    qint64 bytes = 0;
    if (log.open(QIODevice::ReadOnly))
        bytes = log.readAll().size();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return bytes > 0 ? ms : 0;
}

double sqliteAloneMs(const QString& live)
{
    QElapsedTimer t;
    t.start();
    sqlite3* handle = nullptr;
    sqlite3_open_v2(live.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(handle, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(handle);
    return ms;
}

int argValue(const QStringList& args, const QString& name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = argValue(args, QStringLiteral("--rounds"), 15);
    const int rows = argValue(args, QStringLiteral("--rows"), 20000);
    const int logRows = argValue(args, QStringLiteral("--logRows"), 2000);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const auto at = [&](const char* name) { return QDir(dir.path()).filePath(QString::fromLatin1(name)); };
    const QString clean = at("clean.sqlite");
    {
        db::AppDatabase made(clean);
        writeRows(made, QStringLiteral("shop"), rows);
        tools::wait(made.close());
    }
    const QString ordinary = at("ordinary.sqlite");
    const QString marked = at("marked.sqlite");
    copySet(clean, ordinary);
    copySet(clean, marked);
    if (!leaveCrash(ordinary, logRows, false) || !leaveCrash(marked, logRows, true)) {
        std::fprintf(stderr, "a crash image could not be made\n");
        return 1;
    }
    const QString live = at("tavlo.sqlite");
    std::vector<double> plain, floor, crashed, inCheckpoint, sqliteAlone;
    for (int round = 0; round < rounds; ++round) {
        copySet(clean, live);
        const double plainMs = openMs(live);
        copySet(ordinary, live);
        const double logMs = rawLogReadMs(live);
        plain.push_back(plainMs);
        floor.push_back(plainMs + logMs);
        crashed.push_back(openMs(live));
        copySet(ordinary, live);
        sqliteAlone.push_back(sqliteAloneMs(live));
        copySet(marked, live);
        inCheckpoint.push_back(openMs(live));
    }
    std::printf("crash_open_bench: %d rounds, %d rows, %d rows in the log (%lld kB)\n", rounds, rows, logRows,
        qlonglong(QFileInfo(ordinary + QStringLiteral("-wal")).size() / 1024));
    tools::printRow("floor: plain open + reading the log raw", floor);
    tools::printRow("  of which the plain open (no log)", plain);
    tools::printRow("open after an ordinary crash", crashed);
    tools::printRow("open after a crash inside a checkpoint", inCheckpoint);
    tools::printRow("SQLite alone recovering the ordinary crash", sqliteAlone);
    return 0;
}
