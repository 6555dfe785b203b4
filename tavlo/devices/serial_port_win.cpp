/*
 * Implements WinSerial on Windows on top of the serial_native calls, turning their result structs
 * into WinSerialException with a kind of missing, busy or other. open gets a handle, configures it
 * and hands it to the returned WinSerial; write, read and close then work on that _handle. A
 * handle equal to invalidHandle means closed: write and read throw on it, close returns 0.
 */
#include "tavlo/devices/serial_port.h"

#include "tavlo/devices/serial_port_native.h"

#include <QThread>

#include <utility>

namespace tavlo {

namespace {

// The system's codes for a bad handle, as its calls would report it.
constexpr unsigned long serialWinInvalidHandle = 6;

WinSerialException serialWinMissing(const QString& name)
{
    return WinSerialException(
        QStringLiteral("missing"), name + QStringLiteral(": cannot open (not on this PC)"));
}

} // namespace

QStringList WinSerial::ports()
{
    QStringList names;
    for (const std::wstring& name : serial_native::dosDeviceNames())
        names << QString::fromStdWString(name);
    return portList(names, { QStringLiteral("COM") });
}

WinSerial WinSerial::open(const QString& name, int baud)
{
    const serial_native::Opened opened = serial_native::openPort(name.toStdWString());
    if (opened.handle == serial_native::invalidHandle) {
        // The port is opened by the name as given; only this look-up trims and upper-cases it, so
        // " com3" is searched as "COM3". Access denied on a listed port means busy, while the same
        // code on an unlisted one means missing.
        const bool listed = ports().contains(name.trimmed().toUpper());
        switch (serial_native::openFault(opened.code, listed)) {
        case serial_native::OpenFault::missing:
            throw serialWinMissing(name);
        case serial_native::OpenFault::busy:
            throw WinSerialException(
                QStringLiteral("busy"), name + QStringLiteral(": cannot open (in use by another program)"));
        case serial_native::OpenFault::other:
            break;
        }
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("%1: cannot open (error %2)").arg(name).arg(static_cast<qulonglong>(opened.code)));
    }
    const serial_native::Setup setup = serial_native::configurePort(
        opened.handle, static_cast<unsigned long>(baud), static_cast<unsigned long>(writeTimeoutMs));
    // No WinSerial owns the handle yet, so it must be closed here or the port would stay held
    // after the throw.
    if (setup.failedStep) {
        serial_native::closePort(opened.handle);
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("%1: %2 (%3)")
                .arg(name, QLatin1String(setup.failedStep))
                .arg(static_cast<qulonglong>(setup.code)));
    }
    return WinSerial(opened.handle, name);
}

void WinSerial::write(const QByteArray& bytes)
{
    if (!isOpen())
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("write failed (%1)").arg(serialWinInvalidHandle));
    const auto length = static_cast<unsigned long>(bytes.size());
    const serial_native::Transfer sent = serial_native::writePort(_handle, bytes.constData(), length);
    if (!sent.ok)
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("write failed (%1)").arg(static_cast<qulonglong>(sent.code)));
    // A write that times out still reports ok, so only the count shows it: 10 of 64 bytes sent in
    // time ends here as incomplete.
    if (sent.bytes != length)
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("write incomplete (%1 of %2 bytes)")
                .arg(static_cast<qulonglong>(sent.bytes))
                .arg(static_cast<qulonglong>(length)));
}

QByteArray WinSerial::readAvailable()
{
    // For callers that treat a failed port like a quiet one: both give an empty array. Use read to
    // tell them apart.
    try {
        return read();
    } catch (const WinSerialException&) {
        return {};
    }
}

QByteArray WinSerial::read()
{
    if (!isOpen())
        throw WinSerialException(
            QStringLiteral("other"), QStringLiteral("read failed (%1)").arg(serialWinInvalidHandle));
    // One call takes at most readLimit bytes; an empty result means nothing has arrived, not a
    // failure.
    char buffer[readLimit];
    // An adapter pulled out fails every read from then on.
    const serial_native::Transfer got = serial_native::readPort(_handle, buffer, readLimit);
    if (!got.ok)
        throw WinSerialException(QStringLiteral("other"),
            QStringLiteral("read failed (%1)").arg(static_cast<qulonglong>(got.code)));
    return QByteArray(buffer, static_cast<qsizetype>(got.bytes));
}

bool WinSerial::waitReadable(int ms)
{
    // Reads return at once here (no read time-out is set): a plain pause keeps a loop from spinning.
    QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0));
    // True says only that the port is open, not that bytes are waiting; the next read shows that.
    return isOpen();
}

int WinSerial::close()
{
    if (!isOpen())
        return 0;
    // The member is marked closed before the system call, so a second close returns 0 and cannot
    // close the same handle twice.
    return serial_native::closePort(std::exchange(_handle, invalidHandle));
}

} // namespace tavlo
