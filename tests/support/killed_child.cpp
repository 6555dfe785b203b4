/*
 * Forks a child to run the work, collects the bytes it tells through a pipe, and reports whether
 * SIGKILL ended it. Each process closes the pipe end it does not use; otherwise the parent would
 * not see the end of the pipe when the child dies. The parent reaps the child after reading.
 */
#include "support/killed_child.h"

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlo::test {

namespace {

// A child that never starts is a failure, not a wait: this only bounds it.
constexpr int startWaitMs = 60000;

} // namespace

void killSelf()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(4);
}

KilledChild runKilled(const std::function<void(const std::function<void(char)>& tell)>& work, int killAfterUs)
{
    KilledChild out;
    int fds[2];
    if (::pipe(fds) != 0)
        return out;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int to = fds[1];
        // An exception must not escape, or the child would unwind into its copy of the caller.
        // Exit codes 3 and 5 are normal exits, so `killed` stays false.
        try {
            work([to](char step) {
                if (::write(to, &step, 1) != 1)
                    ::_exit(5);
            });
        } catch (...) {
            ::_exit(3);
        }
        killSelf();
    }
    ::close(fds[1]);
    const auto readSome = [&](int timeoutMs) {
        pollfd wait { fds[0], POLLIN, 0 };
        if (::poll(&wait, 1, timeoutMs) != 1)
            return false;
        char buffer[256];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        // Zero is the end of the pipe: the child's write end is gone.
        if (got <= 0)
            return false;
        out.told.append(buffer, got);
        return true;
    };
    // Zero kills right after the first byte; a child that tells nothing is killed once the wait
    // ends.
    if (killAfterUs >= 0) {
        out.started = readSome(startWaitMs);
        if (out.started)
            ::usleep(useconds_t(killAfterUs));
        ::kill(pid, SIGKILL);
    }
    // The rest of what it told, up to its end.
    while (readSome(startWaitMs)) { }
    ::close(fds[0]);
    // Set again from the bytes themselves, which also covers the case where the child kills
    // itself.
    out.started = !out.told.isEmpty();
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid)
        out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return out;
}

} // namespace tavlo::test
