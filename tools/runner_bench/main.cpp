// Times a later start of the program while one copy runs: from the start of the second process
// until it has ended, having asked the running copy to bring its window forward. The first copy
// runs offscreen over a fresh user's folders in the temporary folder.
//
//   runner_bench [starts]   (default 15)
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

#ifndef TAVLO_PROGRAM
#error "TAVLO_PROGRAM names the built program"
#endif

namespace {

constexpr int waitMs = 120000;

QProcessEnvironment userEnvironment(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = QDir(root).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char* name : { "DATA", "CONFIG", "CACHE", "STATE" }) {
        const QString folder = QString::fromLatin1(name).toLower();
        env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name)), QDir(root).filePath(folder));
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QString logText(const QString& root)
{
    QFile file(QDir(root).filePath(QStringLiteral("data/QUV/Tavlo/tavlo-diag.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = std::max(1, QCoreApplication::arguments().value(1, QStringLiteral("15")).toInt());
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "runner_bench: no temporary folder\n");
        return 1;
    }
    const QProcessEnvironment env = userEnvironment(root.path());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TAVLO_PROGRAM), {});
    const QString shown = QStringLiteral("[runner] main window shown (pid %1,").arg(first.processId());
    QDeadlineTimer deadline(waitMs);
    while (!logText(root.path()).contains(shown) && first.state() != QProcess::NotRunning
        && !deadline.hasExpired())
        QThread::msleep(20);
    if (!logText(root.path()).contains(shown)) {
        std::fprintf(stderr, "runner_bench: the first copy never showed its window\n");
        first.kill();
        first.waitForFinished(waitMs);
        return 1;
    }

    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TAVLO_PROGRAM), {});
        if (!second.waitForFinished(waitMs)) {
            second.kill();
            second.waitForFinished(waitMs);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
            ++failed;
    }
    first.kill();
    first.waitForFinished(waitMs);

    std::sort(times.begin(), times.end());
    std::printf("later start while one copy runs, %d starts: median %8.1f ms   worst %8.1f ms\n", starts,
        times[times.size() / 2], times.back());
    if (failed)
        std::printf("  %d of them did not end with 0\n", failed);
    return failed ? 1 : 0;
}
