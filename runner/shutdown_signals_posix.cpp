/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary close of the window from the event loop. The
 * handler only writes the signal's number to one end of a socket pair; a notifier on the other end
 * wakes the loop, which reads the byte and closes the window. The end of the desktop session
 * reaches the same close without the pair.
 */
#include "runner/shutdown_signals.h"

#include "runner/app_module.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavlo::runner {

namespace {

// The handler's end and the event loop's end of the pipe: a signal handler may only write.
int signalPipe[2] = { -1, -1 };

void onShutdownSignal(int number)
{
    // The interrupted code may be about to read `errno`, which the write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Full or closed, the request is dropped: the window closes on the first one anyway.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

void closeOnShutdown(QWidget* window)
{
    QPointer<QWidget> target(window);
    const auto close = [target](const QString& why) {
        runnerLog(why + QStringLiteral(": closing as the window's close does"));
        if (target)
            target->close();
    };
    // Connected before the pair is made, so the session's end still closes the window when signals
    // cannot be watched.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, window,
        [close](QSessionManager&) { close(QStringLiteral("the desktop session ends")); });

    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        runnerLog(QStringLiteral("shutdown signals are not watched"));
        return;
    }
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [close] {
        unsigned char byte = 0;
        if (::read(signalPipe[1], &byte, 1) != 1)
            return;
        // The byte is the signal's number: SIGTERM is logged as `ended by signal 15`.
        close(QStringLiteral("ended by signal %1").arg(int(byte)));
    });
    // Installed last, once the pair and its notifier exist, so a signal caught here has somewhere
    // to go.
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(number, &action, nullptr);
}

} // namespace tavlo::runner
