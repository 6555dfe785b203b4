/*
 * Plays the device on a serial line with a pseudo-terminal. The object sends and receives on the
 * master end, while the port under test opens the slave through a symlink in a temporary
 * directory. It also keeps a slave descriptor of its own, so the terminal and its queued bytes
 * outlive each open and close of the port. The master does not block, which lets `drain` stop as
 * soon as nothing is waiting.
 */
#include "serial_pty.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tavlo::test {

SerialPty::SerialPty()
{
    char name[256] = {};
    termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&_master, &_slave, name, &raw, nullptr) != 0) {
        // With both ends at -1 the destructor has nothing to close.
        _master = _slave = -1;
        return;
    }
    ::fcntl(_master, F_SETFL, ::fcntl(_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(_slave, F_SETFD, FD_CLOEXEC);
    _device = QString::fromLocal8Bit(name);
    char dir[] = "/tmp/tavlo-pty-XXXXXX";
    // Without a directory the port is reached by the terminal's own name, and the empty `_dir`
    // makes `unlink` do nothing.
    if (!::mkdtemp(dir)) {
        _path = _device;
        return;
    }
    _dir = QString::fromLocal8Bit(dir);
    _path = _dir + QStringLiteral("/port");
    if (::symlink(name, _path.toLocal8Bit().constData()) != 0)
        _path = _device;
}

void SerialPty::unlink()
{
    if (_dir.isEmpty())
        return;
    ::unlink(_path.toLocal8Bit().constData());
    ::rmdir(_dir.toLocal8Bit().constData());
    // Makes a second call harmless, as when the destructor runs after `vanish`.
    _dir.clear();
}

SerialPty::~SerialPty()
{
    unlink();
    if (_slave >= 0)
        ::close(_slave);
    if (_master >= 0)
        ::close(_master);
}

void SerialPty::vanish()
{
    // The link first: a program that tries the port again finds nothing, never the terminal the
    // system hands out next under this one's number.
    unlink();
    if (_slave >= 0)
        ::close(_slave);
    if (_master >= 0)
        ::close(_master);
    // Keeps the destructor from closing these numbers again, when they may already belong to other
    // open files.
    _slave = _master = -1;
}

bool SerialPty::pause()
{
    // Suspends output for the whole terminal, not just this descriptor, so what the port writes is
    // held back until `resume`.
    return ::tcflow(_slave, TCOOFF) == 0;
}

bool SerialPty::resume()
{
    return ::tcflow(_slave, TCOON) == 0;
}

QByteArray SerialPty::receive(int count)
{
    QByteArray got;
    const QDeadlineTimer deadline(5000);
    while (got.size() < count && !deadline.hasExpired()) {
        // Waits at most 20 ms at a time so that the deadline is checked regularly. `drain` takes
        // all that is there, so the result can exceed `count`.
        pollfd in { _master, POLLIN, 0 };
        if (::poll(&in, 1, 20) > 0)
            got += drain();
    }
    return got;
}

bool SerialPty::waitReadable(int ms)
{
    pollfd in { _master, POLLIN, 0 };
    return ::poll(&in, 1, ms) > 0;
}

QByteArray SerialPty::drain()
{
    QByteArray got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(_master, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        // Only an interrupted read is retried; an empty queue or a hang-up ends the loop with what
        // was gathered.
        if (n < 0 && errno == EINTR)
            continue;
        return got;
    }
}

bool SerialPty::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    // A full queue is retried until there is room, so a send larger than the queue needs the port
    // to be reading meanwhile.
    while (done < bytes.size()) {
        const ssize_t n
            = ::write(_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return true;
}

bool SerialPty::sendNow(const QByteArray& bytes)
{
    // Tries once and never waits: a full queue gives false, and a partial write already counts as
    // true.
    return ::write(_master, bytes.constData(), static_cast<size_t>(bytes.size())) > 0;
}

} // namespace tavlo::test
