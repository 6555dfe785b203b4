#pragma once

#include "tavlo/core/app_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace tavlo {

// A serial port that could not be opened, configured or written. `kind` is "busy" (held by this
// or another program), "missing" (no such port on this PC) or "other"; `message` is a whole
// sentence naming the port, and the error's text is the message alone.
class WinSerialException : public AppError {
public:
    WinSerialException(QString kind, const QString& message);

    const QString& kind() const noexcept { return _kind; }

    // The kind of any error: a WinSerialException gives its own; any other error is judged by its
    // text, so that an error that crossed a worker boundary as plain text is still classified.
    static QString kindOf(const std::exception& error);
    static QString kindOf(const std::exception_ptr& error);
    static QString kindOfText(const QString& text);

private:
    QString _kind;
};

// One open serial port, 8 data bits, no parity, one stop bit. The only way the program reaches
// serial devices (scales, pole display, cash drawer, device check).
//
// Every call blocks for at most the system call's own time: reads never wait, a write waits up to
// 1000 ms. Run serial work on a background worker; only `ports` is quick enough for the UI thread.
// A port is opened exclusively: a second open of a held port fails as "busy". An instance is used
// only by the thread that opened it. Whoever opens a port calls `close` once; an instance that is
// dropped still open closes its port, so a forgotten close cannot keep the port busy.
//
// Port names: on Windows "COM" and a number; elsewhere the name of a serial device in /dev
// ("ttyUSB0", "ttyACM0", "ttyS0") or the absolute path of any terminal device.
class WinSerial {
public:
    using Handle = qintptr;

    WinSerial(const WinSerial&) = delete;
    WinSerial& operator=(const WinSerial&) = delete;
    WinSerial(WinSerial&& other) noexcept;
    WinSerial& operator=(WinSerial&& other) noexcept;
    ~WinSerial();

    // The serial ports of this PC, sorted by number; empty when the system cannot list them.
    static QStringList ports();

    // Opens and configures the port (purging both buffers). Throws WinSerialException.
    static WinSerial open(const QString& name, int baud);

    // Writes all bytes, waiting up to 1000 ms. Fewer bytes written in that time is a failure too.
    // Throws WinSerialException of kind "other".
    void write(const QByteArray& bytes);

    // The bytes already received, at most 512; never waits; empty on failure.
    QByteArray readAvailable();

    // As `readAvailable`, but a failed read or a device that went away (an unplugged adapter, a
    // hung-up terminal) throws `WinSerialException`: a listener that never writes learns of the loss
    // only here, where silence would otherwise look like a quiet scale.
    QByteArray read();

    // Waits at most `ms` for bytes to arrive; true when some may be read. A port whose device went
    // away still waits the whole time, so that a caller's read loop never spins.
    bool waitReadable(int ms);

    // Closes the port; the system's result, which callers may ignore. Closing twice does nothing.
    int close();

    // Open, write, a 50 ms pause for the bytes to leave, close; the port is closed also when the
    // write fails, and the error passes on.
    static void writeOnce(const QString& name, const QByteArray& bytes, int baud);

    // The names that are wholly one of `prefixes` followed by digits (case-sensitive), sorted by
    // the prefix's place in `prefixes`, then by number (COM2 before COM10).
    static QStringList portList(const QStringList& names, const QStringList& prefixes);

    Handle handle() const noexcept { return _handle; }
    bool isOpen() const noexcept { return _handle != invalidHandle; }

    static constexpr Handle invalidHandle = -1;
    static constexpr int readLimit = 512;
    static constexpr int writeTimeoutMs = 1000;

private:
    WinSerial(Handle handle, QString name);

    Handle _handle = invalidHandle;
    QString _name;
};

} // namespace tavlo
