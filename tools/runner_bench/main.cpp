// Times a later start of the program while one copy runs: from the start of the second process
// until the running copy has brought its window forward (its log says the raise settled) and the
// second has ended; beside it, the time until the second process alone has ended. Before that, the
// first start itself: from the start of the process until its main window is shown (the module
// loaded, the database opened, home built), over five starts after one that makes the files. The
// copies run offscreen over a fresh user's folders in the temporary folder.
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

// How many raises the running copy has settled: brought forward and active, or refused by the
// desktop (either way the window has done what a later start asked of it).
qsizetype raisesSettled(const QString& root)
{
    const QString log = logText(root);
    return log.count(QStringLiteral("[runner] raise done:"))
        + log.count(QStringLiteral("[runner] raise refused"));
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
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

    // Starts `copy` and waits until its main window is shown; false when it never is.
    const auto startShown = [&](QProcess& copy) {
        copy.setProcessEnvironment(env);
        copy.start(QStringLiteral(TAVLO_PROGRAM), {});
        const QString shown = QStringLiteral("[runner] main window shown (pid %1,").arg(copy.processId());
        QDeadlineTimer deadline(waitMs);
        while (!logText(root.path()).contains(shown) && copy.state() != QProcess::NotRunning
            && !deadline.hasExpired())
            QThread::usleep(500);
        if (logText(root.path()).contains(shown))
            return true;
        std::fprintf(stderr, "runner_bench: a first copy never showed its window\n");
        copy.kill();
        copy.waitForFinished(waitMs);
        return false;
    };
    std::vector<double> firstShown;
    for (int i = 0; i <= 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess copy;
        if (!startShown(copy))
            return 1;
        if (i > 0)
            firstShown.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Ended as a shutdown signal ends it, closing as the window's close does.
        copy.terminate();
        if (!copy.waitForFinished(waitMs)) {
            copy.kill();
            copy.waitForFinished(waitMs);
        }
    }

    QProcess first;
    if (!startShown(first))
        return 1;

    std::vector<double> forward;
    std::vector<double> ended;
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        const qsizetype settledBefore = raisesSettled(root.path());
        QElapsedTimer timer;
        timer.start();
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TAVLO_PROGRAM), {});
        if (!second.waitForFinished(waitMs)) {
            second.kill();
            second.waitForFinished(waitMs);
        }
        ended.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
            ++failed;
        // The running copy answers the ask on its own loop, possibly after the second has ended.
        QDeadlineTimer settle(waitMs);
        while (raisesSettled(root.path()) <= settledBefore && first.state() != QProcess::NotRunning
            && !settle.hasExpired())
            QThread::usleep(200);
        if (raisesSettled(root.path()) <= settledBefore) {
            std::fprintf(stderr, "runner_bench: the running copy never brought its window forward\n");
            ++failed;
            break;
        }
        forward.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    first.kill();
    first.waitForFinished(waitMs);

    if (forward.empty()) {
        std::fprintf(stderr, "runner_bench: no start was timed\n");
        return 1;
    }
    const Figures s = figuresOf(firstShown);
    const Figures f = figuresOf(forward);
    const Figures e = figuresOf(ended);
    std::printf("first start until its main window is shown, %zu starts: median %8.1f ms   worst %8.1f ms\n",
        firstShown.size(), s.median, s.worst);
    std::printf("later start while one copy runs, %zu starts:\n", forward.size());
    std::printf("  until the running copy's window came forward: median %8.1f ms   worst %8.1f ms\n",
        f.median, f.worst);
    std::printf("  until the later start had ended:               median %8.1f ms   worst %8.1f ms\n",
        e.median, e.worst);
    if (failed)
        std::printf("  %d of them did not end with 0\n", failed);
    return failed ? 1 : 0;
}
