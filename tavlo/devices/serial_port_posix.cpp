#include "tavlo/devices/serial_port.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace tavlo {

namespace {

// The device kinds listed as ports, in the order the lists show them.
const QStringList& serialPosixPrefixes()
{
    static const QStringList prefixes { QStringLiteral("ttyS"), QStringLiteral("ttyUSB"),
        QStringLiteral("ttyACM") };
    return prefixes;
}

// A bare name is a device in /dev; an absolute path is taken as it is. A relative path could
// leave /dev and is no port name at all.
QString serialPosixDevicePath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return QStringLiteral("/dev/") + name;
}

// The kernel creates every ttyS node whether or not a UART answers; "type" 0 means none does.
bool serialPosixUartPresent(const QString& name)
{
    QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(name));
    if (!type.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return ok && value != 0;
}

speed_t serialPosixSpeed(int baud)
{
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
#ifdef B460800
    case 460800:
        return B460800;
#endif
#ifdef B921600
    case 921600:
        return B921600;
#endif
    default:
        return B0;
    }
}

WinSerialException serialPosixMissing(const QString& name)
{
    return WinSerialException(
        QStringLiteral("missing"), name + QStringLiteral(": cannot open (not on this PC)"));
}

WinSerialException serialPosixBusy(const QString& name)
{
    return WinSerialException(
        QStringLiteral("busy"), name + QStringLiteral(": cannot open (in use by another program)"));
}

WinSerialException serialPosixOther(const QString& name, const QString& step, int code)
{
    return WinSerialException(
        QStringLiteral("other"), QStringLiteral("%1: %2 (%3)").arg(name, step).arg(code));
}

WinSerialException serialPosixOpenFailed(const QString& name, int code)
{
    return WinSerialException(
        QStringLiteral("other"), QStringLiteral("%1: cannot open (error %2)").arg(name).arg(code));
}

// Closes a descriptor that failed its set-up, keeping errno of the failure for the caller.
void serialPosixDiscard(int fd)
{
    const int saved = errno;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    errno = saved;
}

} // namespace

QStringList WinSerial::ports()
{
    const QStringList names = QDir(QStringLiteral("/dev")).entryList(QDir::System | QDir::NoDotAndDotDot);
    QStringList listed;
    for (const QString& name : portList(names, serialPosixPrefixes())) {
        if (!name.startsWith(QLatin1String("ttyS")) || serialPosixUartPresent(name))
            listed << name;
    }
    return listed;
}

WinSerial WinSerial::open(const QString& name, int baud)
{
    const QString path = serialPosixDevicePath(name);
    if (path.isEmpty())
        throw serialPosixMissing(name);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        switch (code) {
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO:
            throw serialPosixMissing(name);
        case EBUSY:
            throw serialPosixBusy(name);
        default:
            throw serialPosixOpenFailed(name, code);
        }
    }
    // The lock keeps out this program's own second open (a privileged process passes TIOCEXCL);
    // TIOCEXCL keeps out other programs that do not take the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        serialPosixDiscard(fd);
        if (code == EWOULDBLOCK)
            throw serialPosixBusy(name);
        throw serialPosixOpenFailed(name, code);
    }
    ::ioctl(fd, TIOCEXCL);

    termios line {};
    if (::tcgetattr(fd, &line) != 0) {
        const int code = errno;
        serialPosixDiscard(fd);
        throw serialPosixOther(name, QStringLiteral("tcgetattr"), code);
    }
    const speed_t speed = serialPosixSpeed(baud);
    if (speed == B0) {
        serialPosixDiscard(fd);
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("%1: baud rate %2 not supported").arg(name).arg(baud));
    }
    // Raw bytes, 8N1, no flow control in either direction, reads that return at once.
    ::cfmakeraw(&line);
    line.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    if (::tcsetattr(fd, TCSANOW, &line) != 0) {
        const int code = errno;
        serialPosixDiscard(fd);
        throw serialPosixOther(name, QStringLiteral("tcsetattr"), code);
    }
    // Some devices take power or a ready signal from DTR and RTS; a terminal without modem lines
    // refuses the call, which does not matter.
    int modemLines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &modemLines);
    ::tcflush(fd, TCIOFLUSH);
    return WinSerial(fd, name);
}

void WinSerial::write(const QByteArray& bytes)
{
    if (!isOpen())
        throw WinSerialException(QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(EBADF));
    const int fd = static_cast<int>(_handle);
    const QDeadlineTimer deadline(writeTimeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw WinSerialException(QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(errno));
        // The output buffer is full: wait for room until the time-out.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd room { fd, POLLOUT, 0 };
        const int ready = ::poll(&room, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            throw WinSerialException(QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(errno));
        if (ready > 0 && !(room.revents & POLLOUT))
            throw WinSerialException(QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(EIO));
    }
    if (done < bytes.size())
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("write incomplete (%1 of %2 bytes)").arg(done).arg(bytes.size()));
}

QByteArray WinSerial::readAvailable()
{
    try {
        return read();
    } catch (const WinSerialException&) {
        return {};
    }
}

QByteArray WinSerial::read()
{
    if (!isOpen())
        throw WinSerialException(QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(EBADF));
    const int fd = static_cast<int>(_handle);
    char buffer[readLimit];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        return QByteArray(buffer, static_cast<qsizetype>(n));
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        throw WinSerialException(QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(errno));
    // A hung-up terminal reads as empty, like a quiet one; only its poll tells the two apart.
    pollfd state { fd, 0, 0 };
    if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw WinSerialException(QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(EIO));
    return {};
}

bool WinSerial::waitReadable(int ms)
{
    const QDeadlineTimer deadline(ms);
    if (!isOpen()) {
        ::usleep(static_cast<useconds_t>(ms) * 1000);
        return false;
    }
    for (;;) {
        pollfd in { static_cast<int>(_handle), POLLIN, 0 };
        const int ready = ::poll(&in, 1, static_cast<int>(deadline.remainingTime()));
        if (ready > 0 && (in.revents & POLLIN))
            return true;
        if (ready < 0 && errno == EINTR && !deadline.hasExpired())
            continue;
        // A hung-up terminal reports at once, again and again: sit out the rest of the wait.
        if (ready != 0 && !deadline.hasExpired())
            ::usleep(static_cast<useconds_t>(deadline.remainingTime()) * 1000);
        return false;
    }
}

int WinSerial::close()
{
    if (!isOpen())
        return 0;
    const int fd = static_cast<int>(std::exchange(_handle, invalidHandle));
    ::ioctl(fd, TIOCNXCL);
    return ::close(fd);
}

} // namespace tavlo
