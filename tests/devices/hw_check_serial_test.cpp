/*
 * Runs the checks of the pole, the scale and the drawer against pseudo-terminals, with the test
 * deciding which ports are listed. The helpers write a device into the settings, check() judges
 * it, and the tests compare state, issues, setting and actions. A watch on the terminal counts the
 * opens, which separates a full check, which may open the port, from a quick one, which does not.
 * Port lookups are cached for two seconds, so a test that changes the list has to reset the cache
 * before it checks again. Tests that use ScaleLive must release it and wait for its worker to end,
 * because the instance is shared.
 */
#include "tavlo/devices/hw_check.h"

#include "devices/aclas_frames.h"
#include "devices/fake_scale.h"
#include "devices/hw_check_fixture.h"
#include "devices/pty_opens.h"
#include "devices/serial_pty.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/scale_live_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tavlo {
namespace {

using test::await;
using test::spinUntil;

// The serial devices on pseudo-terminals; only the terminals of a case are listed as ports.
class HwSerialCheckTest : public test::HwCheckFixture {
protected:
    HwSerialCheckTest() { probe.list({}, false); }

    // The pole stays switched on in the settings until a test turns it off, and until then it can
    // be in conflict with a scale on the same port.
    void usePole(const QString& port, int baud = 9600)
    {
        settings->setPoleEnabled(true);
        settings->setPolePort(port);
        settings->setPoleBaud(baud);
    }
    // The baud rate is left as it is, and the tests expect 9600 in the scale's setting. The short
    // timeout keeps the case of a silent scale from taking long.
    void useScale(const QString& port)
    {
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(port);
        settings->setScaleTimeoutMs(300);
    }
    void useDrawer(const QString& port, int baud = 9600)
    {
        settings->setDrawerMode(QStringLiteral("serial"));
        settings->setDrawerPort(port);
        settings->setDrawerBaud(baud);
    }
    // Opens of the terminal that are not closed yet, once its watch has seen every event.
    static bool settlesAt(const test::PtyOpens& opens, int count)
    {
        // The watch may report a close only after the check has returned, so the count is polled;
        // a single comparison could come too early.
        return spinUntil([&] { return opens.now() == count; });
    }
};

// A device that is free, held by another open, gone, or still listed after it went.
enum class PortCase { free, held, removed, stale, badBaud };

// A full check opens the port once and closes it again. A quick check goes by the list of ports
// alone, so a held terminal, or one that is gone but still listed, remains reachable there and
// fails only in the full check.
TEST_F(HwSerialCheckTest, ThePoleAndTheDrawerAreTestedOnTheirPortOnlyInAFullCheck)
{
    struct Case {
        HwDevice device;
        PortCase port;
        bool quick;
        HwState state;
        const char* issues; // PORT stands for the terminal's path
        bool withBaud; // the setting names the baud rate
        int opens; // the check's own opens of the terminal; -1: not counted (a held terminal
                   // refuses the open before it happens unless the test runs as root)
    };
    // A stale port is reported as portMissing although it appears in the ports named beside it.
    // With the odd baud rate one open is expected, since the rate is refused only once the
    // terminal is open. The pole's setting names the rate only where the pole is reachable; the
    // drawer's setting is the bare port throughout.
    const Case cases[] = {
        { HwDevice::pole, PortCase::free, false, HwState::reachable, "portOpens(port=PORT) eyeOnly", true,
            1 },
        { HwDevice::pole, PortCase::free, true, HwState::reachable, "eyeOnly", true, 0 },
        { HwDevice::pole, PortCase::held, false, HwState::fail, "portBusy(port=PORT)", false, -1 },
        { HwDevice::pole, PortCase::held, true, HwState::reachable, "eyeOnly", true, 0 },
        { HwDevice::pole, PortCase::removed, false, HwState::fail, "portMissing(port=PORT,ports=)", false,
            0 },
        { HwDevice::pole, PortCase::removed, true, HwState::fail, "portMissing(port=PORT,ports=)", false, 0 },
        { HwDevice::pole, PortCase::stale, false, HwState::fail, "portMissing(port=PORT,ports=PORT)", false,
            0 },
        { HwDevice::pole, PortCase::stale, true, HwState::reachable, "eyeOnly", true, 0 },
        { HwDevice::pole, PortCase::badBaud, false, HwState::fail,
            "portError(port=PORT,detail=PORT: baud rate 12345 not supported)", false, 1 },
        { HwDevice::drawer, PortCase::free, false, HwState::reachable, "portOpens(port=PORT) eyeOnly", false,
            1 },
        { HwDevice::drawer, PortCase::free, true, HwState::reachable, "eyeOnly", false, 0 },
        { HwDevice::drawer, PortCase::held, false, HwState::fail, "portBusy(port=PORT)", false, -1 },
        { HwDevice::drawer, PortCase::held, true, HwState::reachable, "eyeOnly", false, 0 },
        { HwDevice::drawer, PortCase::removed, false, HwState::fail, "portMissing(port=PORT,ports=)", false,
            0 },
        { HwDevice::drawer, PortCase::stale, false, HwState::fail, "portMissing(port=PORT,ports=PORT)", false,
            0 },
        { HwDevice::drawer, PortCase::badBaud, false, HwState::fail,
            "portError(port=PORT,detail=PORT: baud rate 12345 not supported)", false, 1 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << n++);
        test::SerialPty pty;
        ASSERT_TRUE(pty.ok());
        const QString port = pty.path();
        // The cache outlives a single check, so without the reset this case could be judged by the
        // list holding the previous case's terminal.
        RealHwProbe::resetPortCache();
        probe.list({ port }, false);
        const int baud = c.port == PortCase::badBaud ? 12345 : 9600;
        // Both devices are turned off before one is set up. A new terminal can get the path of an
        // earlier one, and a device left on from the previous case would then turn the result into
        // a portConflict.
        settings->setPoleEnabled(false);
        settings->setDrawerMode(QStringLiteral("none"));
        if (c.device == HwDevice::pole)
            usePole(port, baud);
        else
            useDrawer(port, baud);

        // Kept outside the if so that the port stays open during the check; the other cases leave
        // it empty.
        std::optional<WinSerial> holder;
        if (c.port == PortCase::held)
            holder.emplace(WinSerial::open(port, 9600));
        // listOnly keeps the name in the list after the terminal has vanished. With list alone the
        // name drops out, which is the difference between the stale and the removed case.
        if (c.port == PortCase::stale)
            probe.listOnly({ port });
        if (c.port == PortCase::removed || c.port == PortCase::stale)
            pty.vanish();
        // Only a path that exists can be watched, so for a vanished terminal this stays empty and
        // the open counts are not compared.
        std::optional<test::PtyOpens> opens;
        if (QFileInfo::exists(port)) {
            opens.emplace(port);
            ASSERT_TRUE(opens->ok());
        }
        const QStringList logBefore = logLines();
        // The position from which the lines of this check start; taking the lines from here on
        // proves that a full check adds exactly one, and that it is the text of the result.
        const qsizetype hwBefore = hwLines().size();

        const HwResult result = check(c.device, c.quick);
        EXPECT_EQ(result.device, c.device);
        EXPECT_EQ(result.state, c.state) << result.text().toStdString();
        // The path is known only at run time, so the placeholder is replaced here. It can occur
        // twice in one text, as in the stale and the bad baud cases.
        EXPECT_EQ(sigs(result).join(u' '), QString::fromUtf8(c.issues).replace(QStringLiteral("PORT"), port));
        EXPECT_EQ(result.setting, c.withBaud ? port + QStringLiteral("  9600") : port);
        // The actions depend on the device and not on the outcome: the pole offers its finder and
        // the test even when its port is missing.
        const std::set<HwAction> actions = c.device == HwDevice::pole
            ? std::set<HwAction> { HwAction::test, HwAction::findPole }
            : std::set<HwAction> { HwAction::test };
        EXPECT_EQ(result.actions, actions);
        if (opens) {
            // The holder's open came before the watch and is not counted.
            EXPECT_TRUE(settlesAt(*opens, 0)) << "no port is left open: " << opens->now();
            if (c.opens >= 0) {
                EXPECT_EQ(opens->opens(), c.opens);
            }
        }
        if (c.quick) {
            EXPECT_EQ(logLines(), logBefore) << "a quick check logs nothing";
        } else {
            EXPECT_EQ(hwLines().mid(hwBefore), QStringList { result.text() });
        }
        if (holder)
            holder->close();
    }
}

TEST_F(HwSerialCheckTest, APortIsMatchedWithoutRegardToCaseAndShownAsStored)
{
    // No terminal stands behind these names, so they need listOnly, which keeps a name whether or
    // not something exists under it.
    probe.listOnly({ QStringLiteral("COM1"), QStringLiteral("COM3") });
    usePole(QStringLiteral("com3"));
    HwResult pole = check(HwDevice::pole, true);
    EXPECT_EQ(pole.state, HwState::reachable);
    EXPECT_EQ(sigs(pole), QStringList { QStringLiteral("eyeOnly") });
    EXPECT_EQ(pole.setting, "com3  9600");

    // Both in use on one port: each names the other, in the form it stores.
    useScale(QStringLiteral("COM3"));
    pole = check(HwDevice::pole, true);
    EXPECT_EQ(pole.state, HwState::fail);
    EXPECT_EQ(sigs(pole), QStringList { QStringLiteral("portConflict(port=com3,with=scale)") });
    // A failed pole shows its bare port, while the scale below keeps the baud rate in its setting
    // even when it fails.
    EXPECT_EQ(pole.setting, "com3");
    // This is a full check, yet nothing can be opened under COM3. That portConflict is the only
    // issue shows that the conflict is settled before the port is tried.
    HwResult scale = check(HwDevice::scale, false);
    EXPECT_EQ(scale.state, HwState::fail);
    EXPECT_EQ(sigs(scale), QStringList { QStringLiteral("portConflict(port=COM3,with=pole)") });
    EXPECT_EQ(scale.setting, "COM3  9600");
    EXPECT_EQ(HwCheck::freePorts(*settings, { QStringLiteral("COM1"), QStringLiteral("COM3") }, {}),
        QStringList { QStringLiteral("COM1") });

    // With the pole switched off the scale's port is its own.
    settings->setPoleEnabled(false);
    scale = check(HwDevice::scale, true);
    EXPECT_EQ(scale.state, HwState::reachable);
    EXPECT_TRUE(scale.issues.isEmpty());

    // A port not listed names the ports there are; with none, none.
    usePole(QStringLiteral("COM7"));
    EXPECT_EQ(sigs(check(HwDevice::pole, true)),
        QStringList { QStringLiteral("portMissing(port=COM7,ports=COM1, COM3)") });
    // A new list alone is not enough: the earlier lookup is still fresh, and COM1 and COM3 would
    // be named again without the reset that follows.
    probe.listOnly({});
    RealHwProbe::resetPortCache();
    EXPECT_EQ(
        sigs(check(HwDevice::pole, true)), QStringList { QStringLiteral("portMissing(port=COM7,ports=)") });
    // A port of blanks counts as not set, so the answer is notSet and not a missing port with an
    // empty name.
    settings->setPolePort(QStringLiteral("  "));
    const HwResult unset = check(HwDevice::pole, true);
    EXPECT_EQ(unset.state, HwState::fail);
    EXPECT_EQ(sigs(unset), QStringList { QStringLiteral("notSet") });

    // Off: nothing looked at; the pole still offers its finder.
    settings->setPoleEnabled(false);
    const HwResult off = check(HwDevice::pole, false);
    EXPECT_EQ(off.state, HwState::off);
    EXPECT_TRUE(off.issues.isEmpty());
    EXPECT_EQ(off.actions, std::set<HwAction> { HwAction::findPole });
    settings->setScaleMode(QStringLiteral("label"));
    settings->setDrawerMode(QStringLiteral("none"));
    EXPECT_EQ(check(HwDevice::scale).state, HwState::off);
    EXPECT_EQ(check(HwDevice::drawer).state, HwState::off);
}

TEST_F(HwSerialCheckTest, APoleWhoseLastWriteFailedWarnsAndWritesAgainAfterTheCheck)
{
    // The terminal is removed before the pole writes to it, so the write below has to fail and
    // leaves a real error text behind for the check to quote.
    test::SerialPty gone;
    ASSERT_TRUE(gone.ok());
    const QString gonePath = gone.path();
    gone.vanish();
    usePole(gonePath);
    // The display is one shared instance, so it has to be bound to this test's settings before it
    // writes.
    PoleDisplay& pole = PoleDisplay::instance();
    pole.bind(settings.get());
    await(pole.test());
    ASSERT_FALSE(pole.lastError().isEmpty());
    // Copied now because the next successful write clears it, and the expected issues below need
    // the text.
    const QString error = pole.lastError();

    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    probe.list({ pty.path() }, false);
    // The failed write sent the watcher to look up the ports before the terminal was listed.
    RealHwProbe::resetPortCache();
    // Moving the pole to a working port does not clear the error of the old one. The check
    // therefore finds a port that opens and still warns, until a write succeeds.
    settings->setPolePort(pty.path());
    const HwResult full = check(HwDevice::pole, false);
    EXPECT_EQ(full.state, HwState::warn);
    // The order is fixed: what was found out now, then the failed write, then the reminder that
    // only the eye can confirm the display. The quick check has the same issues without portOpens,
    // because it did not open the port.
    EXPECT_EQ(sigs(full),
        (QStringList { QStringLiteral("portOpens(port=%1)").arg(pty.path()),
            QStringLiteral("lastSendFailed(detail=%1)").arg(error), QStringLiteral("eyeOnly") }));
    const HwResult quick = check(HwDevice::pole, true);
    EXPECT_EQ(quick.state, HwState::warn);
    EXPECT_EQ(sigs(quick),
        (QStringList { QStringLiteral("lastSendFailed(detail=%1)").arg(error), QStringLiteral("eyeOnly") }));

    // The check left the port as it found it: the pole writes on.
    await(pole.test());
    EXPECT_FALSE(pty.receive(1).isEmpty());
    EXPECT_TRUE(pole.lastError().isEmpty());
    EXPECT_EQ(check(HwDevice::pole, true).state, HwState::reachable);
}

// Any weight that can be read makes the scale ok, even when it is unstable or not zeroed, since
// the check asks whether the scale answers and not whether the weight can be sold. The reason
// remains visible in the detail.
TEST_F(HwSerialCheckTest, AFullCheckReadsTheScaleOnceAndJudgesTheAnswer)
{
    const QByteArray stable = QByteArrayLiteral("ST,GS,+001.250kg\r\n");
    // Each reply holds the same frame twice. The unstable case queues four such replies, so
    // further requests would find the same answer.
    const QByteArray unstableFrames
        = test::aclasFrame('U', ' ', " 1.250", "kg") + test::aclasFrame('U', ' ', " 1.250", "kg");
    const QByteArray unzeroedFrames
        = test::aclasFrame('F', ' ', " 0.010", "kg") + test::aclasFrame('F', ' ', " 0.010", "kg");
    struct Case {
        const char* what;
        int protocol;
        QList<QByteArray> replies;
        HwState state;
        const char* issues;
        const char* detailStart;
    };
    // Silence and an unusable answer are kept apart: no bytes give scaleNoReply with the port,
    // while bytes that yield no weight give scaleBad with the kind of error. An error sent by the
    // scale itself is named differently from a text that can't be read.
    const Case cases[] = {
        { "a stable weight", 0, { stable }, HwState::ok, "scaleReplies(weight=1.250 kg)",
            "read: 1.25 raw=ST,GS" },
        { "an unstable one still answers", 4, QList<QByteArray>(4, unstableFrames), HwState::ok,
            "scaleReplies(weight=1.250 kg)", "read: unstable raw=" },
        { "not zeroed still answers", 4, { unzeroedFrames }, HwState::ok, "scaleReplies(weight=0.010 kg)",
            "read: not zeroed raw=" },
        { "silence", 0, {}, HwState::fail, "scaleNoReply(port=PORT)", "read: no reply raw=" },
        { "garbage", 0, { QByteArrayLiteral("hello\r\n") }, HwState::fail, "scaleBad(code=unreadable)",
            "read: unreadable raw=hello" },
        { "a scale error", 0, { QByteArrayLiteral("??\r\n") }, HwState::fail, "scaleBad(code=scale error)",
            "read: scale error raw=??" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SerialPty pty;
        ASSERT_TRUE(pty.ok());
        probe.list({ pty.path() }, false);
        RealHwProbe::resetPortCache();
        useScale(pty.path());
        settings->setScaleProtocol(c.protocol);
        // The watch starts before the check, so that the open made for the reading is counted.
        test::PtyOpens opens(pty.path());
        ASSERT_TRUE(opens.ok());
        // The request differs by protocol: a single byte 0x11 for protocol 4, and W with a
        // carriage return for protocol 0.
        test::FakeScale scale(pty, c.protocol == 4 ? QByteArray("\x11") : QByteArray("W\r"), c.replies);
        const HwResult result = check(HwDevice::scale, false);
        EXPECT_EQ(result.state, c.state) << result.text().toStdString();
        EXPECT_EQ(
            sigs(result).join(u' '), QString::fromUtf8(c.issues).replace(QStringLiteral("PORT"), pty.path()));
        // Only the start is compared, because the raw bytes of the answer follow it.
        EXPECT_TRUE(result.detail.startsWith(QString::fromUtf8(c.detailStart)))
            << result.detail.toStdString();
        EXPECT_EQ(result.setting, pty.path() + QStringLiteral("  9600"));
        EXPECT_TRUE(result.actions.empty());
        EXPECT_TRUE(settlesAt(opens, 0));
        EXPECT_GE(scale.requests(), 1);

        // A quick check reads nothing.
        const int asked = scale.requests();
        const int opened = opens.opens();
        const HwResult quick = check(HwDevice::scale, true);
        EXPECT_EQ(quick.state, HwState::reachable);
        EXPECT_TRUE(quick.issues.isEmpty());
        EXPECT_EQ(scale.requests(), asked);
        EXPECT_EQ(opens.opens(), opened);
    }
}

TEST_F(HwSerialCheckTest, AScalePortThatFailsToOpenIsNamedByItsKind)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    probe.list({ pty.path() }, false);
    useScale(pty.path());

    // The second open of a held port must fail as busy and not as a scale that does not answer,
    // since the remedies differ. The detail still starts with the read, which shows that a reading
    // was tried.
    WinSerial holder = WinSerial::open(pty.path(), 9600);
    HwResult busy = check(HwDevice::scale, false);
    // Closed before the expectations, so the next check meets a free port and fails for its baud
    // rate alone.
    holder.close();
    EXPECT_EQ(busy.state, HwState::fail);
    EXPECT_EQ(sigs(busy), QStringList { QStringLiteral("portBusy(port=%1)").arg(pty.path()) });
    EXPECT_TRUE(busy.detail.startsWith(QStringLiteral("read: port raw="))) << busy.detail.toStdString();

    settings->setScaleBaud(12345);
    const HwResult odd = check(HwDevice::scale, false);
    EXPECT_EQ(odd.state, HwState::fail);
    EXPECT_EQ(sigs(odd),
        QStringList {
            QStringLiteral("portError(port=%1,detail=%1: baud rate 12345 not supported)").arg(pty.path()) });
    // Set back so that the next failure can come only from the missing terminal.
    settings->setScaleBaud(9600);

    // Listed a moment ago, gone when the reading opens it: the ports named are looked up again.
    probe.listOnly({ pty.path() });
    RealHwProbe::resetPortCache();
    const QString path = pty.path();
    pty.vanish();
    const HwResult gone = check(HwDevice::scale, false);
    EXPECT_EQ(gone.state, HwState::fail);
    EXPECT_EQ(sigs(gone), QStringList { QStringLiteral("portMissing(port=%1,ports=%1)").arg(path) });
}

// A live worker of the test's: it says it runs and then waits for its stop, so the case sets the
// readings and the errors itself.
void hwQuietLiveWorker(const ScaleDeviceConfig&, ScaleLiveLink& link, std::stop_token stop)
{
    // Without this message the live state never becomes "live", and the test waits for that state
    // before it goes on.
    ScaleLiveMessage ready;
    ready.kind = ScaleLiveMessage::Kind::Ready;
    link.post(ready);
    // The worker can be ended in two ways, by the stop token or by a "stop" message on the link,
    // and it has to watch both. Each wait is limited to 20 ms, so the conditions are looked at
    // again soon.
    while (!stop.stop_requested() && !link.take().contains(QStringLiteral("stop")))
        link.waitTold(20, stop);
    // Posted last, on either way out of the loop, after which the worker does nothing more with
    // the link.
    ScaleLiveMessage closed;
    closed.kind = ScaleLiveMessage::Kind::Closed;
    link.post(closed);
}

// While live weighing has the port, a check must not open it, so the last live reading answers
// instead. An old reading proves nothing about the scale now: the state falls to reachable,
// without an issue.
TEST_F(HwSerialCheckTest, WhileLiveWeighingHoldsThePortItsFreshReadingStandsForTheScale)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    probe.list({ pty.path() }, false);
    useScale(pty.path());
    ScaleLive& live = ScaleLive::instance();
    // Has to come before acquire, which starts the worker.
    live.setEntry(hwQuietLiveWorker);
    ScaleDeviceConfig config;
    config.port = pty.path();
    await(live.acquire(config));
    ASSERT_TRUE(spinUntil([&] { return live.state() == u"live"; }));
    ASSERT_NE(live.worker(), nullptr);

    // The readings' ages are counted from this moment, so moving the probe's clock ages the
    // reading without any waiting.
    const QDateTime readAt = QDateTime::currentDateTime();
    ScaleRead reading;
    reading.ok = true;
    reading.weight = 1.25;
    reading.time = readAt;
    live.onReading(reading);
    // The quiet worker never opens the terminal, so every open counted here would be the check's
    // own.
    test::PtyOpens opens(pty.path());
    ASSERT_TRUE(opens.ok());
    struct Case {
        qint64 ageMs;
        HwState state;
        const char* issues;
    };
    // A reading is fresh while it is younger than 3000 ms: 2999 still counts and 3000 does not.
    for (const Case& c : { Case { 0, HwState::ok, "scaleLive(weight=1.250 kg)" },
             Case { 2900, HwState::ok, "scaleLive(weight=1.250 kg)" },
             Case { 2999, HwState::ok, "scaleLive(weight=1.250 kg)" }, Case { 3000, HwState::reachable, "" },
             Case { 60000, HwState::reachable, "" } }) {
        probe.clock = [&] { return readAt.addMSecs(c.ageMs); };
        // The clock moves between the cases, so each starts with its own port lookup and not with
        // one cached under another time.
        RealHwProbe::resetPortCache();
        const HwResult result = check(HwDevice::scale, false);
        EXPECT_EQ(result.state, c.state) << c.ageMs;
        EXPECT_EQ(sigs(result).join(u' '), QString::fromUtf8(c.issues)) << c.ageMs;
        EXPECT_TRUE(result.detail.isEmpty()) << "the scale was not read: " << result.detail.toStdString();
    }
    EXPECT_EQ(opens.opens(), 0) << "the check never opens the port the live worker holds";

    // In its error state live weighing fails the full check; the quick check only lists ports.
    live.onError(QStringLiteral("io"), QStringLiteral("the scale went away"));
    // The clock set in the loop refers to the loop's own c, which is gone by now, so it has to be
    // removed before the next check asks for the time.
    probe.clock = nullptr;
    const HwResult failing = check(HwDevice::scale, false);
    EXPECT_EQ(failing.state, HwState::fail);
    EXPECT_EQ(sigs(failing), QStringList { QStringLiteral("scaleLiveError(kind=io)") });
    const HwResult quick = check(HwDevice::scale, true);
    EXPECT_EQ(quick.state, HwState::reachable);
    EXPECT_TRUE(quick.issues.isEmpty());
    live.release();
    // The instance is shared, so a worker still running here would reach into the next test.
    EXPECT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
}

TEST_F(HwSerialCheckTest, ARealLiveScaleKeepsWeighingThroughAFullCheck)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    probe.list({ pty.path() }, false);
    useScale(pty.path());
    // Watching starts before acquire, so the live worker's own open is included in the counts.
    test::PtyOpens opens(pty.path());
    ASSERT_TRUE(opens.ok());
    // Live weighing asks again and again, so there are far more replies than the test should use;
    // a scale that fell silent would look like a fault of the check.
    test::FakeScale scale(pty, "W\r", QList<QByteArray>(5000, QByteArrayLiteral("ST,GS,+002.500kg\r\n")));
    ScaleLive& live = ScaleLive::instance();
    ScaleDeviceConfig config;
    config.port = pty.path();
    config.timeoutMs = 300;
    await(live.acquire(config));
    // Waits for a first good reading, because before it the check would have no weight to report.
    ASSERT_TRUE(spinUntil([&] { return live.last() && live.last()->ok; }));

    const HwResult result = check(HwDevice::scale, false);
    EXPECT_EQ(result.state, HwState::ok) << result.text().toStdString();
    EXPECT_EQ(sigs(result), QStringList { QStringLiteral("scaleLive(weight=2.500 kg)") });
    // Taken after the check, so only a reading made later can satisfy the wait below. That proves
    // the check did not interrupt the worker.
    const QDateTime after = live.last()->time;
    EXPECT_TRUE(spinUntil([&] { return live.last() && live.last()->time > after; }))
        << "live weighing goes on";
    // The highest number of opens at one time; had the check opened the terminal beside the
    // worker, it would be 2.
    EXPECT_EQ(opens.most(), 1) << "only the live worker had the port open";
    live.release();
    EXPECT_TRUE(spinUntil([&] { return live.workersAlive() == 0 && opens.now() == 0; }));
}

TEST_F(HwSerialCheckTest, ChecksWithinTwoSecondsShareOnePortLookup)
{
    // The three devices get a port each, since two on one port would fail with a portConflict.
    probe.listOnly({ QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3") });
    usePole(QStringLiteral("COM1"));
    useScale(QStringLiteral("COM2"));
    useDrawer(QStringLiteral("COM3"));
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    qint64 offset = 0;
    // The lambda reads offset each time it is called, so assigning a new offset below moves the
    // clock.
    probe.clock = [&] { return start.addMSecs(offset); };

    // The three quick checks run as one batch and report through the stream, so the test waits for
    // its end before it counts the lookups.
    const std::shared_ptr<HwCheckStream> stream
        = HwCheck::all(*settings, { HwDevice::pole, HwDevice::scale, HwDevice::drawer }, true);
    ASSERT_TRUE(spinUntil([&] { return stream->isFinished(); }));
    for (const HwResult& result : stream->results())
        EXPECT_EQ(result.state, HwState::reachable) << result.text().toStdString();
    EXPECT_EQ(probe.lookups(), 1) << "three checks at once";

    // The first lookup is at 0, so 1999 shares it and 2000 makes the second. From there 3999 is
    // only 1999 later and shares, while 4000 makes the third. An hour before the start lies ahead
    // of the last lookup, which gives a negative age; that must not count as fresh, or the old
    // list would stay in use until the clock caught up. The fourth lookup then serves the
    // following 1999 ms as usual.
    struct Step {
        qint64 offsetMs;
        int lookups;
    };
    // Measured from the start of the last lookup; a clock set back looks up anew.
    for (const Step& step : { Step { 1999, 1 }, Step { 2000, 2 }, Step { 3999, 2 }, Step { 4000, 3 },
             Step { -3600000, 4 }, Step { -3600000 + 1999, 4 } }) {
        offset = step.offsetMs;
        check(HwDevice::pole, true);
        EXPECT_EQ(probe.lookups(), step.lookups) << step.offsetMs;
    }
}

} // namespace
} // namespace tavlo
