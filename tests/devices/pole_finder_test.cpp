/*
 * Exercises the search for a customer display on the PC's serial ports. The rule tests call
 * functions for the port list, the speeds, the test frame and the failure text; the fixture tests
 * run the steps against pseudo-terminals. There the candidates, made from the settings and the
 * printers' ports, go to show, which writes a numbered frame to each port, or to clear or save.
 * The port list is cached, so a test that changes it must also reset the cache.
 */
#include "tavlo/devices/pole_finder.h"

#include "devices/device_fakes.h"
#include "devices/hw_check_fixture.h"
#include "devices/serial_pty.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace tavlo {
namespace {

using test::await;
using test::bytesOf;

// COM1 is a printer's port and COM4 the scale's, so both drop out; COM3 stays although it is the
// display's own configured port.
TEST(PoleFinderRules, OnlyPortsNoOtherDeviceUsesAreTriedAndNumberedByTheirName)
{
    HwCheck::Conf conf;
    conf.scaleMode = QStringLiteral("device");
    conf.scalePort = QStringLiteral("COM4");
    conf.polePort = QStringLiteral("COM3");
    const QList<PoleCandidate> found = PoleFinder::windowsCandidates(conf,
        { QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM4") },
        { QStringLiteral("COM1") });
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], (PoleCandidate { QStringLiteral("COM3"), QStringLiteral("COM3"), 3 }));
    EXPECT_EQ(found[0].text(), QStringLiteral("3=COM3"));

    // A drawer on a serial port takes its port too; names without a number after "COM" count
    // their place among the free ports.
    conf.drawerMode = QStringLiteral("serial");
    // The spelling differs from COM12 in the port list, yet that port must drop out: ports are
    // compared without regard to case.
    conf.drawerPort = QStringLiteral("com12");
    const QList<PoleCandidate> mixed = PoleFinder::windowsCandidates(conf,
        { QStringLiteral("/dev/ttyUSB0"), QStringLiteral("COM12"), QStringLiteral("com7"),
            QStringLiteral("ttyS1") },
        {});
    QList<int> numbers;
    for (const PoleCandidate& c : mixed)
        numbers << c.number;
    // With COM12 gone, /dev/ttyUSB0 is first, com7 takes the number in its name and ttyS1 is
    // third; the digits in ttyUSB0 and ttyS1 are not used.
    EXPECT_EQ(numbers, (QList<int> { 1, 7, 3 }));
    EXPECT_EQ(mixed[1].port, QStringLiteral("com7")) << "the port keeps its own spelling";
}

// The configured speed moves to the front and the others keep their order. 1200 is not among the
// six usual speeds, so it is added and the list has seven.
TEST(PoleFinderRules, TheConfiguredSpeedComesFirstAndNoSpeedTwice)
{
    EXPECT_EQ(PoleFinder::bauds(9600), (QList<int> { 9600, 2400, 4800, 19200, 38400, 115200 }));
    EXPECT_EQ(PoleFinder::bauds(2400), (QList<int> { 2400, 9600, 4800, 19200, 38400, 115200 }));
    EXPECT_EQ(PoleFinder::bauds(19200), (QList<int> { 19200, 9600, 2400, 4800, 38400, 115200 }));
    EXPECT_EQ(PoleFinder::bauds(1200), (QList<int> { 1200, 9600, 2400, 4800, 19200, 38400, 115200 }));
}

// The marked number has 9 characters, so 20 columns leave 11: 5 blanks before it and 6 after. The
// second line has 14 characters and gets 3 on either side. These frames begin with the reset 0x1b
// 0x40.
TEST(PoleFinderRules, TheTestFrameCentresTheNumberAndNamesTheSpeed)
{
    const QByteArray top = "     >>  3  <<      ";
    const QByteArray bottom = "   QUV TAVLO 9600   ";
    EXPECT_EQ(PoleFinder::bytesFor(3, 9600, 0, 20),
        bytesOf({ 0x1b, 0x40, 0x1f, 0x24, 1, 1 }) + top + bytesOf({ 0x1f, 0x24, 1, 2 }) + bottom);
    EXPECT_EQ(PoleFinder::bytesFor(3, 9600, 1, 20),
        bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 }) + top + bytesOf({ 0x0d, 0x1b, 0x51, 0x42 }) + bottom
            + bytesOf({ 0x0d }));
    // The LED: the number under the TOTAL lamp.
    EXPECT_EQ(PoleFinder::bytesFor(12, 4800, 3, 20),
        bytesOf({ 0x1b, 0x40, 0x1b, 0x73, '2', 0x1b, 0x51, 0x41, '1', '2', 0x0d }));
}

TEST(PoleFinderRules, TheFailureMapReadsAsInTheLog)
{
    EXPECT_EQ(PoleFinder::failuresText({ { QStringLiteral("COM3"), QStringLiteral("busy") },
                  { QStringLiteral("COM5"), QStringLiteral("missing") } }),
        QStringLiteral("{COM3: busy, COM5: missing}"));
    EXPECT_EQ(PoleFinder::failuresText({}), QStringLiteral("{}"));
}

// Three pseudo-terminals as the PC's serial ports, with the scale on the first and a local
// printer on the second: only the third is free. Settings, device set and log of the test's own.
class PoleFinderPty : public ::testing::Test {
protected:
    PoleFinderPty()
        : _override(probe)
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
        devices.setWatch(std::make_unique<test::FakeHwWatch>());
        // The cache is static and outlives a test, so it is emptied here before the first listing
        // and again in the destructor; otherwise a test could be given the terminals of the one
        // before.
        RealHwProbe::resetPortCache();
        probe.listOnly({ ptys[0].path(), ptys[1].path(), ptys[2].path(), ptys[3].path() });
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(ptys[0].path());
    }
    ~PoleFinderPty() override
    {
        // Stopped first, while the log, the settings and the terminals still exist for any work
        // under way.
        devices.stop();
        RealHwProbe::resetPortCache();
        Diag::close();
    }

    QSet<QString> printerPorts() const { return { ptys[1].path().toUpper() }; }
    QList<PoleCandidate> free()
    {
        return await(PoleFinder::candidates(*settings, QtFuture::makeReadyFuture(printerPorts())));
    }
    QStringList poleLines() { return test::diagLines(_logDir.path(), QStringLiteral("pole")); }

    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    // Index 0 goes to the scale and index 1 to the printer. Indexes 2 and 3 are free, and as their
    // paths hold no COM number they are numbered 1 and 2 by their place.
    std::array<test::SerialPty, 4> ptys;
    // Declared before _override, so it is built earlier and destroyed later than the override that
    // takes it.
    test::TestHwProbe probe;
    HwProbeOverride _override;
    DeviceSet devices;
};

TEST_F(PoleFinderPty, EveryFreePortShowsItsOwnNumberInEachCommandSet)
{
    for (auto& pty : ptys)
        ASSERT_TRUE(pty.ok());
    const QList<PoleCandidate> found = free();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].port, ptys[2].path());
    EXPECT_EQ(found[0].number, 1);
    EXPECT_EQ(found[1].number, 2);

    for (int protocol : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(protocol);
        const PoleFailures failed = await(PoleFinder::show(found, 2400, protocol, 20));
        EXPECT_TRUE(failed.isEmpty());
        for (int i = 0; i < 2; ++i) {
            const QByteArray want = PoleFinder::bytesFor(found[i].number, 2400, protocol, 20);
            EXPECT_EQ(ptys[size_t(i + 2)].receive(int(want.size())), want);
            // Empty after the exact frame, so the frame was written once with nothing behind it.
            EXPECT_TRUE(ptys[size_t(i + 2)].drain().isEmpty());
        }
        EXPECT_TRUE(ptys[0].drain().isEmpty()) << "the scale's port is not written";
        EXPECT_TRUE(ptys[1].drain().isEmpty()) << "the printer's port is not written";
    }
    const QStringList lines = poleLines();
    ASSERT_FALSE(lines.isEmpty());
    // This is the last of the four rounds, protocol 3. With no failures the line ends at the
    // protocol, without the part in braces.
    EXPECT_EQ(
        lines.last(), QStringLiteral("search: 1=%1 2=%2 @2400 proto 3").arg(ptys[2].path(), ptys[3].path()));
}

TEST_F(PoleFinderPty, APortHeldElsewhereOrGoneIsListedWithWhyAndTheOthersGoOn)
{
    const QList<PoleCandidate> found = free();
    ASSERT_EQ(found.size(), 2);
    // The open handle makes this port busy for the finder, so it must stay open until show has
    // finished.
    WinSerial held = WinSerial::open(ptys[2].path(), 9600);
    const QString gonePath = ptys[3].path();
    QList<PoleCandidate> tried = found;
    // A fifth terminal that the probe does not list, added by hand with number 9. It comes last,
    // so its frame shows that the two failures before it did not end the round.
    test::SerialPty extra;
    tried.append({ extra.path(), extra.path(), 9 });
    ptys[3].vanish();

    const PoleFailures failed = await(PoleFinder::show(tried, 9600, 0, 20));
    held.close();
    EXPECT_EQ(failed,
        (PoleFailures {
            { ptys[2].path(), QStringLiteral("busy") }, { gonePath, QStringLiteral("missing") } }));
    const QByteArray want = PoleFinder::bytesFor(9, 9600, 0, 20);
    EXPECT_EQ(extra.receive(int(want.size())), want);
    EXPECT_EQ(poleLines().last(),
        QStringLiteral("search: 1=%1 2=%2 9=%3 @9600 proto 0 failed {%1: busy, %2: missing}")
            .arg(ptys[2].path(), gonePath, extra.path()));
}

TEST_F(PoleFinderPty, NoPortsGiveNoCandidatesAndAFailingListGivesAnError)
{
    probe.listOnly({});
    RealHwProbe::resetPortCache();
    EXPECT_TRUE(free().isEmpty());
    // A spooler that fails frees every port but the scale's.
    probe.listOnly({ ptys[0].path(), ptys[1].path() });
    RealHwProbe::resetPortCache();
    QPromise<QSet<QString>> broken;
    broken.start();
    // The failure travels inside the future; candidates has to take it as an empty set of printer
    // ports and not pass it on.
    broken.setException(std::make_exception_ptr(std::runtime_error("spooler gone")));
    broken.finish();
    const QList<PoleCandidate> found = await(PoleFinder::candidates(*settings, broken.future()));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].port, ptys[1].path());
}

TEST_F(PoleFinderPty, ClearingEmptiesEachDisplayAndIgnoresFailures)
{
    const QList<PoleCandidate> found = free();
    ASSERT_EQ(found.size(), 2);
    // The port that cannot be opened stands first, so the two displays are emptied only if clear
    // goes on after it.
    QList<PoleCandidate> tried { { QStringLiteral("/dev/tavlo-no-such-port"), QString(), 7 } };
    tried << found;
    await(PoleFinder::clear(tried, 9600, 0, 20));
    // Emptying is the reset and two lines of 20 blanks, 50 bytes in all with the commands.
    const QByteArray empty = PoleDisplay::encodeWith(0, 20, QString(), QString(), true);
    EXPECT_EQ(ptys[2].receive(int(empty.size())), empty);
    EXPECT_EQ(ptys[3].receive(int(empty.size())), empty);
}

TEST_F(PoleFinderPty, SavingStoresTheDisplayAndItsNextFrameResetsIt)
{
    const QList<PoleCandidate> found = free();
    ASSERT_EQ(found.size(), 2);
    PoleDisplay& pole = devices.pole();
    // A display that was working on another port: the saved one starts with the reset again.
    settings->setPolePort(ptys[3].path());
    pole.bind(settings.get());
    // This uses up the first reset, so the one found below can only come from the save.
    await(pole.test());
    ptys[3].drain();

    await(PoleFinder::save(*settings, found[0], 4800, 1));
    EXPECT_EQ(settings->polePort(), ptys[2].path());
    EXPECT_EQ(settings->poleBaud(), 4800);
    EXPECT_EQ(settings->poleProtocol(), 1);
    EXPECT_TRUE(settings->poleEnabled());
    EXPECT_EQ(pole.bound(), settings.get());
    EXPECT_EQ(poleLines().last(), QStringLiteral("search found %1 @4800 proto 1").arg(ptys[2].path()));

    await(pole.test());
    // Five bytes are enough to tell: without the reset, a frame of protocol 1 would begin with
    // 0x1b 0x51 0x41.
    const QByteArray got = ptys[2].receive(5);
    EXPECT_TRUE(got.startsWith(bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 }))) << got.toHex().toStdString();
}

} // namespace
} // namespace tavlo
