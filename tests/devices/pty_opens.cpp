/*
 * Counts the opens and closes of a device node on a thread of its own, which reads inotify events
 * and updates atomics that the getters load after catchUp. If the watch cannot be set up, _fd
 * stays -1, no thread starts and the counts remain 0.
 */
#include "pty_opens.h"

#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

namespace tavlo::test {

PtyOpens::PtyOpens(const QString& path)
{
    _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0)
        return;
    if (::inotify_add_watch(_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(_fd);
        _fd = -1;
        return;
    }
    _thread = std::jthread([this](std::stop_token stop) { watch(stop); });
}

PtyOpens::~PtyOpens()
{
    if (_thread.joinable()) {
        _thread.request_stop();
        _thread.join();
    }
    if (_fd >= 0)
        ::close(_fd);
}

void PtyOpens::watch(std::stop_token stop)
{
    alignas(inotify_event) char buffer[4096];
    while (!stop.stop_requested()) {
        pollfd in { _fd, POLLIN, 0 };
        // The 10 ms are also about the longest an idle watch leaves a stop request unseen.
        if (::poll(&in, 1, 10) <= 0)
            continue;
        // Set before the read, because the read empties the kernel's queue before the events are
        // counted. catchUp looks at the queue first and at this flag second, so it cannot take
        // that gap for the end.
        _reading = true;
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) {
                ++_opens;
                const int held = ++_now;
                int most = _most.load();
                while (held > most && !_most.compare_exchange_weak(most, held)) { }
            }
            if (event->mask & IN_CLOSE)
                --_now;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
        _reading = false;
    }
}

void PtyOpens::catchUp() const
{
    // An open is queued by the time the opener's call returns, but the watch may not have run
    // since: on a busy machine a count read at once would miss it.
    if (_fd < 0)
        return;
    for (;;) {
        int pending = 0;
        if (::ioctl(_fd, FIONREAD, &pending) != 0)
            return;
        if (pending == 0 && !_reading)
            return;
        std::this_thread::yield();
    }
}

} // namespace tavlo::test
