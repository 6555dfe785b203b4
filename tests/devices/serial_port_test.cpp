/*
 * Runs WinSerial against a pseudo-terminal: SerialPty plays the device at one end while the port
 * opens the other by its path. The fixture's tests cover data in both directions, the purge on
 * opening, exclusive holding, and the release of the port after a close, a move or a failure.
 * Tests that need no device stand outside the fixture and check failed opens, the sorting of
 * errors into kinds and the filtering of port names. Failures are compared by kind and by wording,
 * since both are part of what callers get.
 */
#include "tavlo/devices/serial_port.h"

#include "devices/serial_frames.h"
#include "devices/serial_pty.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavlo {
namespace {

// A new fixture object, and with it a new pseudo-terminal, is made for each test, so a port left
// held or bytes left unread cannot disturb the next one.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // terminal without checking it again.
        if (!pty.ok())
            GTEST_FAIL() << "no pseudo-terminal";
    }

    // What the port has received, polling until `count` bytes have come or five seconds passed.
    static QByteArray readPort(WinSerial& port, int count)
    {
        // The result is short if the deadline passes and may be longer than `count` if more bytes
        // came with the last chunk; either way the caller's comparison fails. The 5 ms sleep after
        // an empty read keeps the loop from spinning.
        QByteArray got;
        const QDeadlineTimer deadline(5000);
        while (got.size() < count && !deadline.hasExpired()) {
            const QByteArray chunk = port.readAvailable();
            EXPECT_LE(chunk.size(), WinSerial::readLimit);
            if (chunk.isEmpty())
                QThread::msleep(5);
            got += chunk;
        }
        return got;
    }

    test::SerialPty pty;
};

// Passes the size along because the frames contain NUL bytes: `toDevice` has one as its third
// byte, and a conversion from a C string would stop after two of its eleven.
QByteArray framesBytes(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The failure of `open`, with its kind and text.
struct SerialOpenFailure {
    QString kind;
    QString message;
};

// Closes the port at once if it does open and returns "<opened>" as the kind, so an unexpected
// success shows up as a readable mismatch. Exceptions of other types pass through to the test.
SerialOpenFailure serialOpenFailure(const QString& name, int baud = 9600)
{
    try {
        WinSerial port = WinSerial::open(name, baud);
        port.close();
    } catch (const WinSerialException& e) {
        return { e.kind(), e.message() };
    }
    return { QStringLiteral("<opened>"), {} };
}

TEST_F(SerialPortTest, BytesGoBothWaysUnchanged)
{
    WinSerial port = WinSerial::open(pty.path(), 9600);
    ASSERT_TRUE(port.isOpen());
    const QByteArray out = framesBytes(test::serial_frames::toDevice);
    port.write(out);
    EXPECT_EQ(pty.receive(out.size()), out);

    const QByteArray in = framesBytes(test::serial_frames::fromDevice);
    ASSERT_TRUE(pty.send(in));
    EXPECT_EQ(readPort(port, in.size()), in);

    // More than one read's worth arrives over several reads, none above the limit.
    const QByteArray many = framesBytes(test::serial_frames::manyReads());
    // The 1500 bytes repeat a to z, so a missing piece shows in the length and a damaged one in
    // the pattern.
    ASSERT_TRUE(pty.send(many));
    EXPECT_EQ(readPort(port, many.size()), many);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.close(), 0) << "a second close does nothing";
}

TEST_F(SerialPortTest, ReadingASilentPortGivesNothingAtOnce)
{
    WinSerial port = WinSerial::open(pty.path(), 115200);
    EXPECT_TRUE(port.readAvailable().isEmpty());
    EXPECT_TRUE(port.readAvailable().isEmpty());
    port.close();
    EXPECT_TRUE(port.readAvailable().isEmpty()) << "a closed port reads nothing";
}

// Both reads give an empty result on a quiet device, but they differ once it is gone or the port
// is closed: `read` throws, while `readAvailable` still returns nothing. Code that must notice a
// lost device therefore has to call `read`.
TEST_F(SerialPortTest, AQuietPortReadsEmptyButOneThatWentAwayFailsTheRead)
{
    WinSerial port = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(port.read().isEmpty()) << "a quiet device is no failure";
    ASSERT_TRUE(pty.send("1.250"));
    EXPECT_EQ(readPort(port, 5), "1.250");

    // A device that only sends is never written to: the read is where its loss shows.
    pty.vanish();
    try {
        port.read();
        ADD_FAILURE() << "the read of a hung-up port returned";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "other");
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("read failed ("))) << e.message().toStdString();
    }
    EXPECT_TRUE(port.readAvailable().isEmpty()) << "the quiet form still gives nothing";
    port.close();
    EXPECT_THROW(port.read(), WinSerialException) << "a closed port cannot be read";
}

TEST_F(SerialPortTest, OpeningPurgesWhatArrivedBefore)
{
    ASSERT_TRUE(pty.send(framesBytes(test::serial_frames::staleReading)));
    // Gives the stale bytes time to reach the terminal's input queue. If they arrived only after
    // the purge, the port would read them and the test would fail by chance.
    QThread::msleep(50);
    WinSerial port = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(port.readAvailable().isEmpty());
    const QByteArray fresh = framesBytes(test::serial_frames::freshReading);
    ASSERT_TRUE(pty.send(fresh));
    EXPECT_EQ(readPort(port, fresh.size()), fresh);
}

TEST_F(SerialPortTest, AHeldPortIsBusyUntilClosed)
{
    WinSerial held = WinSerial::open(pty.path(), 9600);
    const SerialOpenFailure second = serialOpenFailure(pty.path());
    EXPECT_EQ(second.kind, "busy");
    EXPECT_EQ(second.message, pty.path() + ": cannot open (in use by another program)");
    // The call has to fail while opening, before its byte is written; the drain that follows
    // confirms that nothing reached the device.
    EXPECT_THROW(WinSerial::writeOnce(pty.path(), "x", 9600), WinSerialException);
    EXPECT_TRUE(pty.drain().isEmpty()) << "nothing went out through the busy port";

    held.close();
    WinSerial again = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(again.isOpen());
}

TEST_F(SerialPortTest, APortLeftOpenIsFreedWhenDropped)
{
    {
        WinSerial forgotten = WinSerial::open(pty.path(), 9600);
        // The move hands over the open port and leaves the source closed, so `moved` alone holds
        // it. Its destructor must free the port at the end of the block, or the open after it
        // would fail as busy.
        WinSerial moved = std::move(forgotten);
        EXPECT_FALSE(forgotten.isOpen());
        EXPECT_TRUE(moved.isOpen());
    }
    WinSerial port = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(port.isOpen());
}

TEST(SerialPortOpenTest, FailuresCarryTheirKindAndSentence)
{
    struct Case {
        QString name;
        int baud;
        const char* kind;
        QString message;
    };
    // Each message starts with the name exactly as given, so the empty name leaves a text that
    // begins with a colon. "../etc/passwd" counts as missing because of its form, even where that
    // file exists. The 25 is Linux's ENOTTY, the answer of /dev/null to a terminal call.
    const QList<Case> cases {
        { "/dev/tavlo-no-such-port", 9600, "missing",
            "/dev/tavlo-no-such-port: cannot open (not on this PC)" },
        { "ttyUSB98765", 9600, "missing", "ttyUSB98765: cannot open (not on this PC)" },
        { "COM3", 9600, "missing", "COM3: cannot open (not on this PC)" },
        { "", 9600, "missing", ": cannot open (not on this PC)" },
        // A relative path would leave /dev.
        { "../etc/passwd", 9600, "missing", "../etc/passwd: cannot open (not on this PC)" },
        // A device that is no terminal opens but has no line settings.
        { "/dev/null", 9600, "other", "/dev/null: tcgetattr (25)" },
    };
    for (const Case& c : cases) {
        const SerialOpenFailure failure = serialOpenFailure(c.name, c.baud);
        EXPECT_EQ(failure.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(failure.message, c.message) << c.name.toStdString();
    }
}

TEST_F(SerialPortTest, AnUnknownBaudRateFailsAndFreesThePort)
{
    // The path is good, so the rate alone causes the failure.
    const SerialOpenFailure failure = serialOpenFailure(pty.path(), 12345);
    EXPECT_EQ(failure.kind, "other");
    EXPECT_EQ(failure.message, pty.path() + ": baud rate 12345 not supported");
    WinSerial port = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(port.isOpen()) << "the failed open kept nothing";
}

TEST_F(SerialPortTest, WriteOnceDeliversAndFreesThePort)
{
    const QByteArray pulse = framesBytes(test::serial_frames::drawerPulse);
    WinSerial::writeOnce(pty.path(), pulse, 9600);
    // Taking the pulse off the terminal before the second write keeps the two from running
    // together in one receive. The second `writeOnce` also shows that the first released the port,
    // as a held one would be busy.
    EXPECT_EQ(pty.receive(pulse.size()), pulse);
    const QByteArray second = framesBytes(test::serial_frames::secondWrite);
    WinSerial::writeOnce(pty.path(), second, 19200);
    EXPECT_EQ(pty.receive(second.size()), second);
}

TEST_F(SerialPortTest, MissingPortFailsWriteOnce)
{
    try {
        WinSerial::writeOnce(QStringLiteral("/dev/tavlo-no-such-port"), "x", 9600);
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "missing");
    }
}

// A device that stops taking bytes: the write gives up after its time-out and reports how far it
// got, instead of passing for a success; the port is closed all the same.
TEST_F(SerialPortTest, AWriteThatCannotFinishFailsAndWriteOnceStillCloses)
{
    // Nobody reads the device's end during the write, so the terminal's queue fills and the write
    // stalls. The size, 4 * 1024 * 1024 = 4194304, is the total named in `floodTail`. The count of
    // bytes that got through depends on the queue, so only the start and end of the message are
    // checked.
    const QByteArray flood(qsizetype(test::serial_frames::floodBytes), 'z');
    try {
        WinSerial::writeOnce(pty.path(), flood, 9600);
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "other");
        EXPECT_TRUE(e.message().startsWith("write incomplete (")) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QString::fromStdString(test::serial_frames::floodTail)))
            << e.message().toStdString();
    }
    pty.drain();
    WinSerial port = WinSerial::open(pty.path(), 9600);
    EXPECT_TRUE(port.isOpen());
}

TEST(SerialKindTest, EveryErrorHasAKind)
{
    struct Case {
        std::exception_ptr error;
        const char* kind;
    };
    // A WinSerialException is sorted by the kind it carries; other exceptions are sorted by the
    // phrase in their text, wherever it stands. With no text to look at, as with the thrown int or
    // the null pointer, the kind is "other".
    const QList<Case> cases {
        { std::make_exception_ptr(
              WinSerialException("busy", "COM3: cannot open (in use by another program)")),
            "busy" },
        { std::make_exception_ptr(WinSerialException("missing", "COM3: cannot open (not on this PC)")),
            "missing" },
        // The kind decides, not the text.
        { std::make_exception_ptr(WinSerialException("other", "COM3: cannot open (not on this PC)")),
            "other" },
        { std::make_exception_ptr(WinSerialException("other", "write failed (31)")), "other" },
        // Errors that crossed a worker as text only.
        { std::make_exception_ptr(std::runtime_error("COM3: cannot open (not on this PC)")), "missing" },
        { std::make_exception_ptr(std::runtime_error("com3: cannot open (in use by another program)")),
            "busy" },
        { std::make_exception_ptr(AppError("Exception: COM7: cannot open (in use by another program)")),
            "busy" },
        { std::make_exception_ptr(std::runtime_error("COM3: cannot open (error 1167)")), "other" },
        { std::make_exception_ptr(42), "other" },
        { std::exception_ptr(), "other" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinSerialException::kindOf(c.error), c.kind);
    // With both phrases present "missing" wins, so the order in which they are looked for matters.
    EXPECT_EQ(
        WinSerialException::kindOfText("x (not on this PC) and (in use by another program)"), "missing");
    EXPECT_EQ(WinSerialException::kindOfText(""), "other");
    const WinSerialException error("busy", "COM3: cannot open (in use by another program)");
    EXPECT_STREQ(error.what(), "COM3: cannot open (in use by another program)")
        << "the text is the message alone";
}

// A name is kept only if it is a prefix in the same case followed by nothing but ASCII digits,
// which drops "com3", "COM3A" and the full-width seven. Names are ordered by the position of their
// prefix in the list, then by number: COM2 comes before COM10, and "COM010" counts as 10 but keeps
// its spelling.
TEST(SerialPortListTest, KeepsWholeNamesSortedByNumber)
{
    struct Case {
        QStringList names;
        QStringList prefixes;
        QStringList listed;
    };
    const QList<Case> cases {
        { { "COM10", "COM2", "COM9", "COM1" }, { "COM" }, { "COM1", "COM2", "COM9", "COM10" } },
        { { "com3", "COM", "COM3A", "XCOM4", "COM 5", "COM-6", "COM７", "COM3" }, { "COM" }, { "COM3" } },
        { { "COM010", "COM9" }, { "COM" }, { "COM9", "COM010" } },
        { { "LPT1", "AUX", "Global", "" }, { "COM" }, {} },
        { { "ttyUSB10", "ttyACM0", "ttyS1", "ttyUSB2", "tty0", "ttyS0", "ttyUSB" },
            { "ttyS", "ttyUSB", "ttyACM" }, { "ttyS0", "ttyS1", "ttyUSB2", "ttyUSB10", "ttyACM0" } },
        { {}, { "COM" }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinSerial::portList(c.names, c.prefixes), c.listed) << c.names.join(',').toStdString();
}

TEST(SerialPortListTest, ThisMachinesPortsFollowTheNamePolicy)
{
    const QStringList ports = WinSerial::ports();
    // Whatever ports the machine has, a list already filtered and sorted must pass through
    // `portList` unchanged. An empty list passes too, so no serial hardware is needed.
    EXPECT_EQ(WinSerial::portList(ports, { "ttyS", "ttyUSB", "ttyACM" }), ports);
}

} // namespace
} // namespace tavlo
