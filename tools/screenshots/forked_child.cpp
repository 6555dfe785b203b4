#include "forked_child.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlo::shots {

namespace {

// Threads other than the caller's, which a copy would lose mid-step (with whatever they lock).
qsizetype otherThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() - 1;
}

} // namespace

std::unique_ptr<ForkedChild> ForkedChild::start(const std::function<int()>& body)
{
    if (const qsizetype others = otherThreads(); others > 0) {
        std::fprintf(
            stderr, "screenshots: %d threads are running; no copy of this process is safe\n", int(others));
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("screenshots: pipe");
        return nullptr;
    }
    // What this process has buffered would otherwise come out of both.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("screenshots: fork");
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (::dup2(fds[1], STDOUT_FILENO) < 0)
            ::_exit(71);
        ::close(fds[1]);
        int result = 70;
        try {
            result = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screenshots: a screen threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "screenshots: a screen threw\n");
        }
        std::fflush(nullptr);
        // The exit of a process of its own: the sanitizers' checks at exit run as they would.
        std::exit(result);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ForkedChild>(new ForkedChild(pid, fds[0]));
}

ForkedChild::~ForkedChild()
{
    if (!_reaped) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, &_status, 0);
    }
    if (_fd >= 0)
        ::close(_fd);
}

void ForkedChild::waitAny(const std::vector<ForkedChild*>& children, int ms)
{
    std::vector<pollfd> fds;
    for (const ForkedChild* child : children) {
        if (child->_fd >= 0)
            fds.push_back({ child->_fd, POLLIN, 0 });
    }
    if (fds.empty())
        return;
    ::poll(fds.data(), nfds_t(fds.size()), ms);
}

void ForkedChild::read(QByteArray& out)
{
    char buffer[4096];
    while (_fd >= 0) {
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // The end of its output (or a pipe that broke): the child is ending.
        ::close(_fd);
        _fd = -1;
    }
    if (!_reaped) {
        while (::waitpid(_pid, &_status, 0) < 0 && errno == EINTR) { }
        _reaped = true;
    }
}

bool ForkedChild::exitedNormally() const
{
    return _reaped && WIFEXITED(_status);
}

int ForkedChild::exitCode() const
{
    return exitedNormally() ? WEXITSTATUS(_status) : -1;
}

} // namespace tavlo::shots
