#include "tavlo/devices/scale_device.h"

#include "devices/serial_pty.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;

// How many of this process's descriptors hold the terminal at `path`.
int scaleOpenHandles(const QString& path)
{
    int held = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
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
        idleHandles = scaleOpenHandles(pty.path());
    }

    test::SerialPty pty;
    ScaleDeviceConfig config;
    DeviceSet devices;
    int idleHandles = 0;
};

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
    EXPECT_TRUE(read.raw.startsWith("ST,GS,+001.250kg\r")) << read.raw.toStdString();
    EXPECT_EQ(scaleOpenHandles(pty.path()), idleHandles) << "the port is closed after the reading";
}

TEST_F(ScaleDeviceTest, FailuresComeBackAsReadingsWithTheirCode)
{
    EXPECT_EQ(await(ScaleDevice::read(config)).code, "no reply");

    ScaleDeviceConfig blank = config;
    blank.port = QStringLiteral("   ");
    EXPECT_EQ(await(ScaleDevice::read(blank)).code, "no port");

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
    const QString path = pty.path();
    pty.vanish();
    const ScaleRead read = await(reading);
    EXPECT_EQ(read.code, "no reply");
    EXPECT_EQ(scaleOpenHandles(path), 0);
}

TEST_F(ScaleDeviceTest, AStopWhileAReadingWaitsEndsWithinTheBound)
{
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
    EXPECT_EQ(scaleOpenHandles(pty.path()), idleHandles);
    EXPECT_EQ(devices.worker().pending(), 0);

    const ScaleRead later = await(ScaleDevice::read(config), 100);
    EXPECT_EQ(later.code, "no reply") << "a stopped set still answers";
}

TEST(ScaleRequestTest, EachProtocolAsksInItsOwnWay)
{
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

} // namespace
} // namespace tavlo
