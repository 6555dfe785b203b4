#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace tavlo::shots {

// A copy of this process that runs one function and exits with what it returns, its standard
// output read back through a pipe (its standard error is this process's own). The copy shares the
// libraries this process has already loaded and relocated instead of starting over, which under
// the sanitizers is seconds a process. Start children before this process makes a thread or an
// application object: the copy gets only the thread that forked, and makes its own application.
class ForkedChild {
public:
    // Null, said on standard error, when no child could be started.
    static std::unique_ptr<ForkedChild> start(const std::function<int()>& body);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // Waits up to `ms` until one of `children` has output or has ended.
    static void waitAny(const std::vector<ForkedChild*>& children, int ms);
    // Appends what the child has printed so far to `out`; once it has closed its output, reaps it.
    void read(QByteArray& out);
    bool running() const { return !_reaped; }
    // After the end: whether it returned (rather than died of a signal), and what it returned.
    bool exitedNormally() const;
    int exitCode() const;

private:
    ForkedChild(pid_t pid, int fd)
        : _pid(pid)
        , _fd(fd)
    {
    }

    pid_t _pid;
    int _fd;
    int _status = 0;
    bool _reaped = false;
};

} // namespace tavlo::shots
