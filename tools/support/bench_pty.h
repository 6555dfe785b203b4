#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stop_token>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavlo::tools {

// The device's side of a raw pseudo-terminal for the timing programs: the program under test
// opens `path`, the bench reads and writes `master` (non-blocking).
struct BenchPty {
    int master = -1;
    int slave = -1;
    QString path;

    BenchPty()
    {
        char name[256] = {};
        termios raw {};
        ::cfmakeraw(&raw);
        if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
            master = slave = -1;
            return;
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~BenchPty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    BenchPty(const BenchPty&) = delete;
    BenchPty& operator=(const BenchPty&) = delete;

    bool opened() const { return master >= 0; }

    // Reads what has come so far; how many bytes.
    qsizetype drain() const
    {
        qsizetype total = 0;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            total += n;
        return total;
    }
    // Reads until `count` bytes came or two seconds passed.
    QByteArray receive(int count) const
    {
        QByteArray got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        char buffer[512];
        while (got.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd in { master, POLLIN, 0 };
            if (::poll(&in, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
        return got;
    }
    // The device stops taking bytes, so a write to it blocks, and takes them again.
    void pause() const { ::tcflow(slave, TCOOFF); }
    void resume() const { ::tcflow(slave, TCOON); }
};

// The device on a terminal, read by a thread of its own: what came, each chunk with the time it
// was read, so a figure can end when a byte arrived rather than when the bench looked.
class PtyListener {
public:
    using Clock = std::chrono::steady_clock;

    explicit PtyListener(const BenchPty& pty)
        : _thread([this, fd = pty.master](std::stop_token stop) {
            char buffer[512];
            while (!stop.stop_requested()) {
                pollfd in { fd, POLLIN, 0 };
                if (::poll(&in, 1, 5) <= 0)
                    continue;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                const std::lock_guard lock(_mutex);
                _bytes.append(buffer, n);
                _ends.push_back({ _bytes.size(), Clock::now() });
            }
        })
    {
    }
    qsizetype size() const
    {
        const std::lock_guard lock(_mutex);
        return _bytes.size();
    }
    // What came after byte `from`.
    QByteArray since(qsizetype from) const
    {
        const std::lock_guard lock(_mutex);
        return _bytes.mid(from);
    }
    // When `what` had come in full after byte `from`; none yet.
    std::optional<Clock::time_point> cameAt(const QByteArray& what, qsizetype from) const
    {
        const std::lock_guard lock(_mutex);
        const qsizetype at = _bytes.indexOf(what, from);
        if (at < 0)
            return std::nullopt;
        for (const auto& [end, when] : _ends) {
            if (end >= at + what.size())
                return when;
        }
        return std::nullopt;
    }

private:
    mutable std::mutex _mutex;
    QByteArray _bytes;
    std::vector<std::pair<qsizetype, Clock::time_point>> _ends;
    std::jthread _thread;
};

} // namespace tavlo::tools
