/*
 * Tests reading a scale over a serial port, with a pseudo-terminal in place of the cable. readOnce
 * sends one request and parses the reply, readSync repeats that with pauses until enough readings
 * agree, and read gives the result as a future, so that a test can play the scale itself or stop
 * the devices meanwhile. Failures come back as a ScaleRead with a code. FakeScale answers from a
 * list and notes the requests, from which the pauses are checked.
 */
#include "tavlo/devices/scale_device.h"

#include "devices/aclas_frames.h"
#include "devices/fake_scale.h"
#include "devices/serial_pty.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

namespace tavlo {
namespace {

using test::await;

// How many of this process's descriptors hold the terminal at `path`.
int scaleOpenHandles(const QString& path)
{
    int held = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because the links point at terminals, pipes and sockets, which the
    // listing would otherwise leave out.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            ++held;
    }
    return held;
}

class ScaleDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        config.port = pty.path();
        config.timeoutMs = 300;
        // The pseudo-terminal's own slave side stays open in the helper.
        idleHandles = scaleOpenHandles(pty.devicePath());
    }

    test::SerialPty pty;
    ScaleDeviceConfig config;
    DeviceSet devices;
    int idleHandles = 0;
};

// 1.240 and 1.250 differ, so the third reply is needed to make a pair. A reply is sent only after
// its request was received, so each answers its own question.
TEST_F(ScaleDeviceTest, AOneShotReadingAsksTheScaleUntilTwoRepliesAgree)
{
    QFuture<ScaleRead> reading = ScaleDevice::read(config);
    for (const char* reply : { "ST,GS,+001.240kg\r\n", "ST,GS,+001.250kg\r\n", "ST,GS,+001.250kg\r\n" }) {
        ASSERT_EQ(pty.receive(2), QByteArray("W\r"));
        ASSERT_TRUE(pty.send(reply));
    }
    const ScaleRead read = await(reading);
    EXPECT_TRUE(read.ok) << read.code.toStdString() << " " << read.detail.toStdString();
    EXPECT_EQ(read.weight, 1.25);
    EXPECT_EQ(read.unit, "kg");
    EXPECT_TRUE(read.stable);
    // Compared only up to the carriage return, so it does not matter whether the line feed was
    // collected as well.
    EXPECT_TRUE(read.raw.startsWith("ST,GS,+001.250kg\r")) << read.raw.toStdString();
    EXPECT_EQ(scaleOpenHandles(pty.devicePath()), idleHandles) << "the port is closed after the reading";
}

TEST_F(ScaleDeviceTest, FailuresComeBackAsReadingsWithTheirCode)
{
    EXPECT_EQ(await(ScaleDevice::read(config)).code, "no reply");

    ScaleDeviceConfig blank = config;
    // A port of blanks counts as none and gives its own code, not the one for a port that cannot
    // be opened.
    blank.port = QStringLiteral("   ");
    EXPECT_EQ(await(ScaleDevice::read(blank)).code, "no port");

    // Held open here, the port cannot be opened by the reading. The code is the same as for a
    // missing port; only the detail tells the two apart.
    WinSerial held = WinSerial::open(pty.path(), 9600);
    const ScaleRead busy = await(ScaleDevice::read(config));
    EXPECT_EQ(busy.code, "port");
    EXPECT_EQ(busy.detail, pty.path() + ": cannot open (in use by another program)");
    held.close();

    ScaleDeviceConfig gone = config;
    gone.port = QStringLiteral("/dev/tavlo-no-such-scale");
    const ScaleRead missing = await(ScaleDevice::read(gone));
    EXPECT_EQ(missing.code, "port");
    EXPECT_EQ(missing.detail, "/dev/tavlo-no-such-scale: cannot open (not on this PC)");
}

TEST_F(ScaleDeviceTest, AScaleThatVanishesWhileAskedGivesNoReplyAndItsPortIsClosed)
{
    config.timeoutMs = 500;
    QFuture<ScaleRead> reading = ScaleDevice::read(config);
    ASSERT_EQ(pty.receive(2), QByteArray("W\r"));
    const QString path = pty.devicePath();
    pty.vanish();
    const ScaleRead read = await(reading);
    EXPECT_EQ(read.code, "no reply");
    // Zero and not idleHandles: the helper's own side went with the terminal. The path was taken
    // before that.
    EXPECT_EQ(scaleOpenHandles(path), 0);
}

TEST_F(ScaleDeviceTest, AStopWhileAReadingWaitsEndsWithinTheBound)
{
    // Far longer than the stop bound, so only the stop can end this reading in time.
    config.timeoutMs = 60000;
    devices.setStopBound(std::chrono::milliseconds(1000));
    QFuture<ScaleRead> reading = ScaleDevice::read(config);
    ASSERT_EQ(pty.receive(2), QByteArray("W\r")) << "the reading is under way";
    EXPECT_FALSE(reading.isFinished()) << "the call returned while the reading waits";

    QElapsedTimer clock;
    clock.start();
    devices.stop();
    EXPECT_LT(clock.elapsed(), 1000);
    const ScaleRead read = await(reading, 100);
    EXPECT_EQ(read.code, "no reply");
    EXPECT_EQ(read.detail, "stopped while waiting for the reply");
    EXPECT_EQ(scaleOpenHandles(pty.devicePath()), idleHandles);
    EXPECT_EQ(devices.worker().pending(), 0);

    // The short limit on await shows that a reading asked for after the stop is answered at once
    // and does not leave its caller hanging.
    const ScaleRead later = await(ScaleDevice::read(config), 100);
    EXPECT_EQ(later.code, "no reply") << "a stopped set still answers";
}

TEST(ScaleRequestTest, EachProtocolAsksInItsOwnWay)
{
    // Protocol 3 sends nothing, as its scale broadcasts by itself, and an unknown number such as 9
    // also sends nothing.
    const struct {
        int protocol;
        QByteArray request;
    } cases[] = { { 0, "W\r" }, { 1, "W\r\n" }, { 2, "\x05" }, { 3, "" }, { 4, "\x11" }, { 9, "" } };
    for (const auto& c : cases) {
        ScaleDeviceConfig config;
        config.protocol = c.protocol;
        EXPECT_EQ(config.request(), c.request) << c.protocol;
    }
}

// The pauses of the stable-read rule, seen from the scale: from one request to the next the reader
// gets the reply (polled every 20 ms), closes, pauses, opens and asks again. The fake notes a
// request within 5 ms.
constexpr qint64 scaleNoteSlackMs = 5;
// Room above the pause for opening, asking and polling: a pause of 120 passes from 115 up to, but
// not including, 220 ms.
constexpr qint64 scaleOverheadMs = 100;

void expectScalePauses(const QList<qint64>& gaps, const QList<qint64>& pauses)
{
    // N requests leave N - 1 gaps. A wrong count returns from this helper before the loop could
    // index past the shorter list; the calling test goes on.
    ASSERT_EQ(gaps.size(), pauses.size());
    for (qsizetype i = 0; i < gaps.size(); ++i) {
        EXPECT_GE(gaps[i], pauses[i] - scaleNoteSlackMs) << "pause " << i;
        EXPECT_LT(gaps[i], pauses[i] + scaleOverheadMs) << "pause " << i;
    }
}

// A single frame would keep the reader waiting until the time out, so tests that need a quick
// answer send two.
QByteArray scaleTwoFrames(char status, const QByteArray& weight)
{
    // More than 16 bytes end the collection at once; the last frame is read.
    return test::aclasFrame(status, ' ', weight, "kg") + test::aclasFrame(status, ' ', weight, "kg");
}

TEST_F(ScaleDeviceTest, EachProtocolIsAskedAndAnsweredInItsOwnWay)
{
    const struct {
        int protocol;
        QByteArray request;
        QByteArray reply;
        // In kilograms whatever the unit says: 2.500 lb is 2.5 * 0.45359237 = 1.13398, rounded to
        // 1.134, and unit still reads lb.
        double weight;
        const char* unit;
    } cases[] = {
        { 0, "W\r", "ST,GS,+001.250kg\r\n", 1.25, "kg" },
        { 1, "W\r\n", "  2.500 lb\r\n", 1.134, "lb" },
        { 2, "\x05", "\x02 0.500kg\x03\r", 0.5, "kg" },
        { 4, "\x11", scaleTwoFrames('S', " 1.250"), 1.25, "kg" },
    };
    config.timeoutMs = 3000;
    for (const auto& c : cases) {
        config.protocol = c.protocol;
        ScaleRead reading;
        {
            // The inner block ends the fake before the handles are counted and before the next
            // protocol starts on the same terminal.
            test::FakeScale scale(pty, c.request, { c.reply });
            QElapsedTimer clock;
            clock.start();
            reading = ScaleDevice::readOnce(config);
            EXPECT_LT(clock.elapsed(), config.timeoutMs) << c.protocol << ": the reply ends the wait";
            EXPECT_EQ(scale.requests(), 1) << c.protocol;
            EXPECT_EQ(scale.stray(), QByteArray()) << c.protocol << ": nothing but the request";
        }
        EXPECT_TRUE(reading.ok) << c.protocol << " " << reading.code.toStdString() << " "
                                << reading.detail.toStdString();
        EXPECT_DOUBLE_EQ(reading.weight, c.weight) << c.protocol;
        EXPECT_EQ(reading.unit, c.unit) << c.protocol;
        EXPECT_EQ(scaleOpenHandles(pty.devicePath()), idleHandles) << c.protocol;
    }
}

TEST_F(ScaleDeviceTest, ABroadcastingScaleIsCollectedPastFortyCharacters)
{
    config.protocol = 3;
    config.timeoutMs = 3000;
    // Each line is 10 characters, so four make exactly 40 and the collection has to run into a
    // fifth.
    test::FakeScale scale(
        pty, { "1.001 kg\r\n", "1.002 kg\r\n", "1.003 kg\r\n", "1.004 kg\r\n", "1.005 kg\r\n" }, 10);
    const ScaleRead reading = ScaleDevice::readOnce(config);
    ASSERT_TRUE(reading.ok) << reading.code.toStdString();
    EXPECT_GT(reading.raw.size(), 40);
    EXPECT_GE(reading.raw.count(u'\n'), 2) << "a line end among the first 40 characters went on";
    QStringList lines = reading.raw.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Where the collection ends depends on timing, so the expected weight is taken from the last
    // line that really arrived.
    EXPECT_DOUBLE_EQ(reading.weight, lines.last().section(u' ', 0, 0).toDouble())
        << reading.raw.toStdString();
    EXPECT_EQ(scale.requests(), 0);
}

TEST_F(ScaleDeviceTest, TheStableReadRuleAsksUntilEnoughRepliesAgree)
{
    config.timeoutMs = 3000;
    {
        test::FakeScale scale(pty, "W\r", { "1.250 kg\r\n", "1.255 kg\r\n", "1.255 kg\r\n" });
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_TRUE(reading.ok);
        EXPECT_DOUBLE_EQ(reading.weight, 1.255);
        EXPECT_TRUE(reading.stable);
        EXPECT_EQ(reading.raw, "1.255 kg\r\n");
        EXPECT_EQ(scale.requests(), 3);
        expectScalePauses(scale.gapsMs(), { 120, 120 });
    }
    {
        QList<QByteArray> alternating;
        for (int i = 0; i < 8; ++i)
            alternating.append(i % 2 == 0 ? "1.250 kg\r\n" : "1.255 kg\r\n");
        // The eight readings before this alternate and none agrees with its neighbour. This ninth
        // reply would agree with the eighth, so a reader that asked once too often would report a
        // stable weight.
        alternating.append("1.255 kg\r\n");
        test::FakeScale scale(pty, "W\r", alternating);
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_TRUE(reading.ok);
        EXPECT_DOUBLE_EQ(reading.weight, 1.255) << "the eighth reading";
        EXPECT_FALSE(reading.stable);
        EXPECT_EQ(scale.requests(), 8) << "4 x 2 attempts, no more";
        expectScalePauses(scale.gapsMs(), QList<qint64>(7, 120));
    }
    {
        config.stableReads = 0;
        test::FakeScale scale(pty, "W\r", { "1.250 kg\r\n", "1.255 kg\r\n" });
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_TRUE(reading.ok);
        EXPECT_DOUBLE_EQ(reading.weight, 1.25) << "stored as 0, one reading suffices";
        EXPECT_TRUE(reading.stable);
        EXPECT_EQ(scale.requests(), 1);
    }
}

TEST_F(ScaleDeviceTest, AnAclasScaleIsAskedAgainWhileItReportsUnstable)
{
    config.protocol = 4;
    config.timeoutMs = 3000;
    {
        test::FakeScale scale(pty, "\x11",
            { scaleTwoFrames('U', " 1.250"), scaleTwoFrames('U', " 1.250"), scaleTwoFrames('S', " 1.250"),
                scaleTwoFrames('S', " 1.250") });
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_TRUE(reading.ok) << reading.code.toStdString();
        EXPECT_DOUBLE_EQ(reading.weight, 1.25);
        EXPECT_TRUE(reading.stable);
        EXPECT_EQ(scale.requests(), 4);
        // After an unstable reply the reader waits 150 ms; between good readings that still have
        // to agree it waits 120. Two U replies and two S replies thus give 150, 150, 120.
        expectScalePauses(scale.gapsMs(), { 150, 150, 120 });
    }
    {
        // An "unstable" on the last allowed attempt is the answer.
        config.stableReads = 1;
        test::FakeScale scale(pty, "\x11", QList<QByteArray>(4, scaleTwoFrames('U', " 2.000")));
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_EQ(reading.code, "unstable");
        // With stableReads at 1 there are 4 x 1 attempts; the fourth is returned with its weight
        // filled in although it is a failure.
        EXPECT_DOUBLE_EQ(reading.weight, 2);
        EXPECT_EQ(scale.requests(), 4);
        expectScalePauses(scale.gapsMs(), { 150, 150, 150 });
    }
}

TEST_F(ScaleDeviceTest, AnyOtherFailureIsReturnedAtOnceWithoutAskingAgain)
{
    config.timeoutMs = 300;
    const struct {
        const char* what;
        int protocol;
        QByteArray request;
        QList<QByteArray> replies;
        const char* code;
        QString detail;
        // The 20 bytes without a frame are more than the 16 that end a collection of frames, yet
        // that row waits the time out in full. Two whole frames with status F end it at once.
        bool waitsTheTimeOut;
    } cases[] = {
        { "a silent scale", 0, "W\r", {}, "no reply", {}, true },
        { "a scale error", 0, "W\r", { "ST ? kg\r\n" }, "scale error", {}, false },
        { "no frame in the reply", 4, "\x11", { QByteArray(20, 'x') }, "unreadable",
            QStringLiteral("no 01 02 \u2026 03 04 frame in 20 bytes"), true },
        { "not zeroed", 4, "\x11", { scaleTwoFrames('F', " 0.000") }, "not zeroed", {}, false },
    };
    for (const auto& c : cases) {
        config.protocol = c.protocol;
        test::FakeScale scale(pty, c.request, c.replies);
        QElapsedTimer clock;
        clock.start();
        const ScaleRead reading = ScaleDevice::readSync(config);
        const qint64 took = clock.elapsed();
        EXPECT_EQ(reading.code, c.code) << c.what;
        EXPECT_FALSE(reading.ok) << c.what;
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(reading.detail, c.detail) << c.what;
        }
        EXPECT_EQ(scale.requests(), 1) << c.what;
        if (c.waitsTheTimeOut) {
            EXPECT_GE(took, config.timeoutMs) << c.what;
        }
        // One time out and the overhead make 400 ms; a second silent attempt would bring the total
        // to at least 600.
        EXPECT_LT(took, config.timeoutMs + scaleOverheadMs) << c.what;
    }
}

TEST_F(ScaleDeviceTest, ALoneAclasFrameIsReadAfterTheTimeOut)
{
    // One frame of 15 or 16 bytes never ends the collection: only more than 16 bytes do.
    config.protocol = 4;
    config.timeoutMs = 300;
    // The second frame carries one more byte, 0x20. Neither gets over the limit, so the reading
    // comes from parsing what had arrived when the time was up.
    for (const QByteArray& frame : { test::aclasFrame('S', ' ', " 1.250", "kg"),
             test::aclasFrame('S', ' ', " 1.250", "kg", test::AclasCheck::Xor, '\x20') }) {
        test::FakeScale scale(pty, "\x11", { frame });
        QElapsedTimer clock;
        clock.start();
        const ScaleRead reading = ScaleDevice::readOnce(config);
        EXPECT_GE(clock.elapsed(), config.timeoutMs);
        EXPECT_TRUE(reading.ok) << reading.code.toStdString();
        EXPECT_DOUBLE_EQ(reading.weight, 1.25);
        // For this protocol raw holds the bytes as hex text, not as characters.
        EXPECT_EQ(reading.raw, ScaleDevice::hex(frame));
    }
}

TEST_F(ScaleDeviceTest, RejectZeroTurnsZeroAndLessIntoAFailure)
{
    // One reading is enough here, so each case needs just one reply.
    config.stableReads = 1;
    const struct {
        QByteArray reply;
        bool rejectZero;
        bool ok;
        // Zero itself is rejected and 0.001 passes; with the flag off, 0.000 is a good reading
        // with an empty code.
        const char* code;
    } cases[] = {
        { "0.000 kg\r\n", true, false, "zero" },
        { "-0.500 kg\r\n", true, false, "zero" },
        { "0.000 kg\r\n", false, true, "" },
        { "0.001 kg\r\n", true, true, "" },
    };
    for (const auto& c : cases) {
        config.rejectZero = c.rejectZero;
        test::FakeScale scale(pty, "W\r", { c.reply });
        const ScaleRead reading = ScaleDevice::readSync(config);
        EXPECT_EQ(reading.ok, c.ok) << c.reply.toStdString();
        EXPECT_EQ(reading.code, c.code) << c.reply.toStdString();
    }
}

} // namespace
} // namespace tavlo
