#pragma once

#include <QByteArray>
#include <QString>

namespace tavlo::test {

// A pseudo-terminal standing in for a serial device: the program opens `path` as its port and the
// test plays the device on the master side. `path` is a link of the test's own to the terminal: the
// system gives a closed terminal's number to the next one opened, by any process, so a port that
// vanished must never lead to another test's terminal.
class SerialPty {
public:
    SerialPty();
    ~SerialPty();
    SerialPty(const SerialPty&) = delete;
    SerialPty& operator=(const SerialPty&) = delete;

    bool ok() const { return _master >= 0; }
    const QString& path() const { return _path; }
    // The terminal itself, as /proc names an open port.
    const QString& devicePath() const { return _device; }

    // What the device received: reads until `count` bytes have come or five seconds have passed.
    QByteArray receive(int count);
    // Waits at most `ms` for bytes from the port; true when some wait.
    bool waitReadable(int ms);
    // Everything the device has received so far, without waiting.
    QByteArray drain();
    // Sends bytes from the device to the port.
    bool send(const QByteArray& bytes);
    // Sends what the terminal takes at once; false when it took nothing (its queue is full).
    bool sendNow(const QByteArray& bytes);
    // The device stops taking bytes (its flow control says stop): a write to the port waits, for
    // up to the port's write time-out, until `resume`.
    bool pause();
    bool resume();
    // The device goes away: both sides close, and `path` with them.
    void vanish();

private:
    void unlink();

    int _master = -1;
    // Kept open so that the master side never sees the terminal hung up between the port's opens.
    int _slave = -1;
    QString _path;
    QString _device;
    QString _dir;
};

} // namespace tavlo::test
