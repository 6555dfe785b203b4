#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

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

} // namespace tavlo::tools
