/*
 * Drives the live scale controller mostly through acquire, release, restart and capture, and
 * checks the state, last reading, user and worker counts and log lines that follow. In most tests
 * a fake scale or the test itself plays the device on a pseudo-terminal, while the controller's
 * worker opens the other end. Results arrive asynchronously, so the tests await the returned
 * futures or spin until a condition holds before they compare. Where a port cannot give the wanted
 * timing, setEntry puts a scripted worker in place of the real one. The two tests at the end need
 * no port: one moves a clock by hand and one checks the request bytes.
 */
#include "tavlo/devices/scale_live.h"

#include "devices/aclas_frames.h"
#include "devices/fake_scale.h"
#include "devices/pty_opens.h"
#include "devices/serial_pty.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/scale_live_worker.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavlo {
namespace {

using test::await;
using test::spinUntil;

// Reads as a stable 1.25 kg, the weight that the tests compare with. The line end belongs to the
// bytes that a capture returns, but a reading's raw text does not hold it.
const QByteArray liveLine = QByteArrayLiteral("ST,GS,+001.250kg\r\n");

// Repeats one line count times. The polled tests pass thousands of copies so that the replies
// outlast the waiting, the broadcast ones a single line.
QList<QByteArray> liveLines(int count, const QByteArray& line = liveLine)
{
    return QList<QByteArray>(count, line);
}

// A live controller over pseudo-terminal scales, with the diagnostics log its lines go to and
// short limits for the capture.
class ScaleLiveTest : public ::testing::Test {
protected:
    ScaleLiveTest()
    {
        // The log is shared by the whole process through static calls. Pointing it at a fresh
        // directory for each test lets the line counts start from nothing.
        Diag::initAt(_logDir.path());
        ScaleLive::Limits limits;
        // Only the capture limit changes here. Tests that need other limits call setLimits
        // themselves before their first acquire.
        limits.captureMs = 400;
        live.setLimits(limits);
        config.port = pty.path();
        config.protocol = 0;
        config.timeoutMs = 300;
    }
    ~ScaleLiveTest() override
    {
        // The stop comes first because it logs too: "live closed" needs a log that is still open.
        live.stop();
        Diag::close();
    }

    // The lines are read again at each call, so a count taken later in a test includes what was
    // logged since.
    QStringList logLines() { return test::diagLines(_logDir.path(), QStringLiteral("scale")); }
    // Counts lines that equal the whole text. Use loggedStarting for lines whose end varies, such
    // as a system error message.
    qsizetype logged(const QString& line) { return logLines().count(line); }
    qsizetype loggedStarting(const QString& start)
    {
        qsizetype n = 0;
        for (const QString& line : logLines())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    // A last reading may exist and still be a failure, such as "no reply" or "unreadable", so both
    // parts are checked before a test trusts the weight.
    bool hasReading() const { return live.last() && live.last()->ok; }
    // Every worker has ended and no open of the port is left.
    void expectAllStopped(const test::PtyOpens& opens)
    {
        // A worker's thread can outlive the call that stops it, so the counts are polled until
        // both are zero. The failure text shows which of the two stayed up.
        EXPECT_TRUE(spinUntil([&] { return live.workersAlive() == 0 && opens.now() == 0; }))
            << live.workersAlive() << " workers, " << opens.now() << " opens";
        EXPECT_EQ(live.state(), "off");
        EXPECT_FALSE(live.last());
        EXPECT_EQ(live.worker(), nullptr);
    }

    // The order of these members matters: they are destroyed backwards, so the controller goes
    // before the terminal it reads from and the directory its log lies in.
    QTemporaryDir _logDir;
    test::SerialPty pty;
    ScaleLive live;
    ScaleDeviceConfig config;
};

TEST_F(ScaleLiveTest, TwoScreensShareOneWorkerAndTheLastReleaseStopsIt)
{
    ASSERT_TRUE(pty.ok());
    // Watches the port from before the first acquire, so that the very first open is counted as
    // well.
    test::PtyOpens opens(pty.path());
    ASSERT_TRUE(opens.ok());
    test::FakeScale scale(pty, "W\r", liveLines(2000));
    // Both calls are made before either future is awaited, so the second lands while the first
    // start is still under way. It must join that start and not begin another, which is why
    // workersStarted() stays at 1.
    QFuture<void> first = live.acquire(config);
    QFuture<void> second = live.acquire(config);
    EXPECT_EQ(live.users(), 2);
    EXPECT_EQ(live.state(), "opening");
    await(first);
    await(second);
    EXPECT_EQ(live.workersStarted(), 1);
    ASSERT_TRUE(spinUntil([&] { return hasReading(); }));
    EXPECT_EQ(live.state(), "live");
    EXPECT_EQ(live.last()->weight, 1.25);
    // The fixture sets no baud rate, so 9600 is the default of the configuration. The protocol and
    // the path come from the fixture.
    EXPECT_EQ(logged(QStringLiteral("live open %1 @9600 proto 0").arg(pty.path())), 1);

    live.release();
    EXPECT_EQ(live.users(), 1);
    // A release that wrongly stopped the worker would take effect only after some events, so the
    // loop runs for a while before the state is compared.
    test::spinFor(50);
    EXPECT_EQ(live.state(), "live") << "one screen still holds it";
    EXPECT_NE(live.worker(), nullptr);

    live.release();
    EXPECT_EQ(live.users(), 0);
    expectAllStopped(opens);
    EXPECT_EQ(logged(QStringLiteral("live closed")), 1);
    // The largest number of opens that existed at the same time, as opposed to now(), which
    // expectAllStopped saw fall to zero.
    EXPECT_EQ(opens.most(), 1);
    EXPECT_EQ(live.workersStarted(), 1);
}

// A second acquire with changed settings replaces the running worker only if the change affects
// how the port is opened or read. With 4800 baud workersStarted() grows by one; with a time-out of
// 900 ms it stays as it was.
TEST_F(ScaleLiveTest, OnlyThePortTheBaudAndTheProtocolRestartTheWorker)
{
    struct Case {
        const char* name;
        std::function<void(ScaleDeviceConfig&)> change;
        bool restarts;
    };
    const Case cases[] = {
        { "another baud", [](ScaleDeviceConfig& c) { c.baud = 4800; }, true },
        { "another protocol", [](ScaleDeviceConfig& c) { c.protocol = 3; }, true },
        { "another time-out", [](ScaleDeviceConfig& c) { c.timeoutMs = 900; }, false },
        { "other decimals", [](ScaleDeviceConfig& c) { c.decimals = 1; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins without a worker, since the round before waited for zero, so this
        // acquire starts a new one and the count taken next includes it.
        await(live.acquire(config));
        const int started = live.workersStarted();
        ScaleDeviceConfig other = config;
        c.change(other);
        await(live.acquire(other));
        EXPECT_EQ(live.workersStarted(), started + (c.restarts ? 1 : 0));
        // Only the first row has two different baud rates, so that row shows the stored
        // configuration following the restart.
        EXPECT_EQ(live.config()->baud, c.restarts ? other.baud : config.baud);
        // A restart must end the old worker before the new one runs, because two workers would
        // hold the same port.
        EXPECT_LE(live.workersAlive(), 1);
        // Two acquires were made, so two releases are needed before the worker stops, even if the
        // second acquire did not restart it.
        live.release();
        live.release();
        ASSERT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
    }
}

TEST_F(ScaleLiveTest, ReleaseAtZeroStillStopsAndNeverGoesBelowZero)
{
    await(live.acquire(config));
    live.release();
    // This release has no acquire to match. The count must stay at 0, or the next acquire would
    // bring it to 0 instead of 1 and the worker would lose its user.
    live.release();
    EXPECT_EQ(live.users(), 0);
    ASSERT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
    EXPECT_EQ(live.state(), "off");

    // Restart with nobody holding the worker does nothing.
    await(live.restart(config));
    EXPECT_EQ(live.workersAlive(), 0);
    EXPECT_EQ(live.state(), "off");
}

TEST_F(ScaleLiveTest, AnEmptyPortIsAnErrorWithoutAWorker)
{
    config.port.clear();
    // The future finishes although nothing could be started. The failure is told through state(),
    // errorKind() and error().
    await(live.acquire(config));
    EXPECT_EQ(live.state(), "error");
    EXPECT_EQ(live.errorKind(), "noPort");
    EXPECT_EQ(live.error(), "no port");
    EXPECT_EQ(live.workersStarted(), 0);
    // No worker exists here, yet the release must still take the state from "error" back to "off".
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.state() == u"off"; }));
}

TEST_F(ScaleLiveTest, AnUnpluggedPolledScaleGivesTheErrorOnceAndComesBackByItself)
{
    // The port is a link that the test points at each new terminal, as a USB adapter that comes
    // back under its old name.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    ASSERT_TRUE(QFile::link(pty.path(), link));
    // The configuration names the link and not the terminal, so the path stays the same while the
    // device behind it changes.
    config.port = link;
    int portErrors = 0;
    // The state stays "error" from one failed reopening to the next, so the tries are seen by
    // counting the change signals and not by watching the state.
    QObject::connect(&live, &ScaleLive::changed, &live, [&] {
        if (live.state() == u"error" && live.errorKind() == u"port")
            ++portErrors;
    });
    auto scale = std::make_unique<test::FakeScale>(pty, "W\r", liveLines(2000));
    await(live.acquire(config));
    ASSERT_TRUE(spinUntil([&] { return hasReading(); }));

    // The fake scale works on the terminal, so it is ended before the terminal goes away.
    scale.reset();
    pty.vanish();
    ASSERT_TRUE(spinUntil([&] { return portErrors >= 2; })) << "the reopening is tried again and again";
    EXPECT_EQ(live.state(), "error");
    EXPECT_FALSE(live.last());
    // Losing the device first fails an operation on the open port (io), then the reopening fails
    // (port). Each kind is logged once, although at least two port errors were signalled by now.
    EXPECT_EQ(loggedStarting(QStringLiteral("live error (io): ")), 1);
    EXPECT_EQ(loggedStarting(QStringLiteral("live error (port): ")), 1)
        << "logged once while it stays the same";

    test::SerialPty back;
    // QFile::link does not replace an existing name, so the old link has to be removed before the
    // new one can be made.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(back.path(), link));
    test::FakeScale again(back, "W\r", liveLines(2000));
    // The state alone is not enough, since the test also wants a good reading from the new
    // terminal.
    ASSERT_TRUE(spinUntil([&] { return live.state() == u"live" && hasReading(); }));
    EXPECT_EQ(live.errorKind(), "");
    EXPECT_EQ(logged(QStringLiteral("live port open again")), 1);
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
}

// A scale unplugged and plugged in again during a sale, once asked (protocol 0) and once
// broadcasting Aclas frames it is never asked for (protocol 4).
class ScaleLiveReplugTest : public ScaleLiveTest, public ::testing::WithParamInterface<int> {
protected:
    // Chooses the fake scale that fits the protocol under test. The Aclas frame carries the text
    // "01.250" with the unit kg, the same 1.25 kg as liveLine, so one set of checks serves both
    // parameters.
    std::unique_ptr<test::FakeScale> playScale(test::SerialPty& terminal) const
    {
        if (GetParam() == 4)
            return std::make_unique<test::FakeScale>(
                terminal, QList<QByteArray> { test::aclasFrame('S', '+', "01.250", "kg") }, 20);
        return std::make_unique<test::FakeScale>(terminal, "W\r", liveLines(2000));
    }
};

TEST_P(ScaleLiveReplugTest, TheErrorIsNoticedOnceAndTheReadingsComeBackOnTheSamePath)
{
    ScaleLive::Limits limits;
    // Short pauses between the tries let three failed reopenings pass quickly.
    limits.reopenAfterOpenFailMs = 20;
    limits.reopenAfterIoFailMs = 20;
    // These limits start from the defaults and not from live.limits(), so the fixture's capture
    // limit is not carried over. This test makes no capture.
    live.setLimits(limits);
    config.protocol = GetParam();
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    ASSERT_TRUE(QFile::link(pty.path(), link));
    config.port = link;
    // The states the listeners were told, each change once.
    QStringList states;
    int portErrors = 0;
    QObject::connect(&live, &ScaleLive::changed, &live, [&] {
        // Equal states in a row are dropped, so a run of failed reopenings leaves a single "error"
        // in the list. The counter below still counts each of them.
        if (states.isEmpty() || states.last() != live.state())
            states << live.state();
        if (live.state() == u"error" && live.errorKind() == u"port")
            ++portErrors;
    });
    auto scale = playScale(pty);
    await(live.acquire(config));
    ASSERT_TRUE(spinUntil([&] { return hasReading(); }));
    EXPECT_DOUBLE_EQ(live.last()->weight, 1.25);

    scale.reset();
    pty.vanish();
    ASSERT_TRUE(spinUntil([&] { return portErrors >= 3; })) << "the port is tried again and again";
    EXPECT_EQ(live.state(), "error");
    // The message names the link from the configuration, not the terminal it pointed to.
    EXPECT_EQ(live.error(), link + QStringLiteral(": cannot open (not on this PC)"));
    EXPECT_FALSE(live.last());
    // A polled worker may notice the loss while reading or while writing, depending on the moment.
    // The two counts are added because exactly one of them must be 1.
    EXPECT_EQ(loggedStarting(QStringLiteral("live error (io): read failed ("))
            + loggedStarting(QStringLiteral("live error (io): write failed (")),
        1)
        << "the lost device is one I/O error";
    EXPECT_EQ(loggedStarting(QStringLiteral("live error (port): ")), 1);

    test::SerialPty back;
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(back.path(), link));
    auto again = playScale(back);
    ASSERT_TRUE(spinUntil([&] { return live.state() == u"live" && hasReading(); }));
    EXPECT_DOUBLE_EQ(live.last()->weight, 1.25);
    EXPECT_EQ(live.error(), "");
    EXPECT_EQ(live.errorKind(), "");
    EXPECT_EQ(logged(QStringLiteral("live port open again")), 1);
    // The first "off" is the stop that every start begins with.
    EXPECT_EQ(states,
        (QStringList { QStringLiteral("off"), QStringLiteral("opening"), QStringLiteral("live"),
            QStringLiteral("error"), QStringLiteral("live") }));
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
}

// The names replace the bare parameter index in the test list. GoogleTest allows only letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(PolledAndBroadcast, ScaleLiveReplugTest, ::testing::Values(0, 4),
    [](const ::testing::TestParamInfo<int>& info) {
        return info.param == 4 ? std::string("Broadcast") : std::string("Polled");
    });

TEST_F(ScaleLiveTest, ABroadcastScaleFallingSilentGivesNoReplyReadingsAndStaysLive)
{
    config.protocol = 3;
    // No fake scale is attached, so the port opens but stays quiet. After about this long without
    // bytes a "no reply" reading is due.
    config.timeoutMs = 100;
    int silent = 0;
    QObject::connect(&live, &ScaleLive::changed, &live, [&] {
        if (live.last() && live.last()->code == u"no reply")
            ++silent;
    });
    await(live.acquire(config));
    // Two such readings show that the silence is reported again while it lasts. Meanwhile the
    // state stays "live", because the port itself is fine.
    ASSERT_TRUE(spinUntil([&] { return silent >= 2; }));
    EXPECT_EQ(live.state(), "live");
    EXPECT_TRUE(live.last()->detail.startsWith(QStringLiteral("no bytes for ")))
        << live.last()->detail.toStdString();
    // Draining returns what the worker wrote to the port. Protocol 3 has an empty request, so
    // nothing may be there.
    EXPECT_TRUE(pty.drain().isEmpty()) << "a broadcasting scale is never asked";
}

// A scale set to another protocol or speed answers with lines that hold no weight: the chip must
// say so rather than keep the last good weight while only a counter grows.
TEST_F(ScaleLiveTest, AReplyInAnotherProtocolIsShownAsUnreadable)
{
    config.protocol = 3;
    await(live.acquire(config));
    // A good weight comes first, so that the test can see it being replaced by the unreadable
    // reply.
    ASSERT_TRUE(pty.send(liveLine));
    ASSERT_TRUE(spinUntil([&] { return hasReading(); }));
    // These lines end properly, so they are cut out as whole replies. They hold no digit, so the
    // parser finds no number in them.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pty.send(QByteArrayLiteral("\x7f#garbage%\r\n")));
    ASSERT_TRUE(spinUntil([&] { return live.last() && live.last()->code == u"unreadable"; }));
    EXPECT_FALSE(live.last()->ok);
    EXPECT_EQ(live.last()->raw, QStringLiteral("\x7f#garbage%"));
    // The reading carries only a short code; the sentence for the user is looked up from it in the
    // wanted language.
    EXPECT_EQ(ErrorText::scale(*lookupL(QStringLiteral("en")), live.last()->code),
        QStringLiteral("The scale's reply could not be read"));
    EXPECT_EQ(live.state(), "live");
    EXPECT_EQ(live.skipped(), 0) << "a reply that reads as no weight is no damaged frame";

    // A flood of bytes without a line end never holds up the UI thread.
    const QByteArray flood(64 * 1024, 'x');
    ASSERT_TRUE(pty.send(flood));
    ASSERT_TRUE(pty.send(QByteArrayLiteral("\r\nST,GS,+002.500kg\r\n")));
    // The weight is compared inside the wait because 2.5 can only come from the line after the
    // flood, while the earlier good line gave 1.25.
    ASSERT_TRUE(spinUntil([&] { return hasReading() && live.last()->weight == 2.5; }));
    EXPECT_EQ(live.state(), "live");
}

TEST_F(ScaleLiveTest, CaptureWithoutAWorkerStartsOneRecordsAndStopsIt)
{
    ASSERT_TRUE(pty.ok());
    test::PtyOpens opens(pty.path());
    config.protocol = 3;
    test::FakeScale scale(pty, liveLines(1), 20);
    // Nobody has acquired the worker, so the capture starts its own and stops it again. The future
    // gives the raw bytes gathered within captureMs, 400 ms here.
    const QByteArray bytes = await(live.capture(config));
    EXPECT_FALSE(bytes.isEmpty());
    // How many lines fit into the recording depends on timing, so only the presence of one whole
    // line is checked.
    EXPECT_TRUE(bytes.contains(liveLine)) << bytes.toStdString();
    EXPECT_EQ(live.users(), 0);
    expectAllStopped(opens);
    EXPECT_EQ(logged(QStringLiteral("capture %1 bytes").arg(bytes.size())), 1);
}

TEST_F(ScaleLiveTest, ACaptureWhileAScreenHoldsTheWorkerLeavesItRunning)
{
    config.protocol = 3;
    test::FakeScale scale(pty, liveLines(1), 20);
    await(live.acquire(config));
    // The recording runs on the worker that the screen already holds. It adds no user and starts
    // no second worker, and the state stays "live" when it ends.
    const QByteArray bytes = await(live.capture(config));
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(live.users(), 1);
    EXPECT_EQ(live.workersStarted(), 1);
    EXPECT_EQ(live.state(), "live");
}

TEST_F(ScaleLiveTest, ZeroAndTareReachOnlyAnAclasScaleButAreAlwaysLogged)
{
    test::FakeScale scale(pty, "W\r", liveLines(2000));
    await(live.acquire(config));
    // Two requests show that the polling is under way before the command is given.
    ASSERT_TRUE(spinUntil([&] { return scale.requests() >= 2; }));
    live.zero();
    const int asked = scale.requests();
    // Waiting for two more requests gives a wrongly sent command time to reach the fake scale,
    // where it would show up as stray bytes.
    ASSERT_TRUE(spinUntil([&] { return scale.requests() >= asked + 2; }));
    EXPECT_TRUE(scale.stray().isEmpty()) << "protocol 0 sends nothing but its requests";
    EXPECT_EQ(logged(QStringLiteral("zero command")), 1);
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
}

TEST_F(ScaleLiveTest, AnAclasScaleGetsTheZeroAndTareCommands)
{
    config.protocol = 4;
    await(live.acquire(config));
    live.zero();
    // No fake scale reads the terminal here, so the test takes the bytes itself. Protocol 4 sends
    // no requests, so these five bytes are the command alone.
    EXPECT_EQ(pty.receive(5), QByteArray("<ZK>\t"));
    live.tare();
    EXPECT_EQ(pty.receive(5), QByteArray("<TK>\t"));
    EXPECT_EQ(logged(QStringLiteral("tare command")), 1);
}

TEST_F(ScaleLiveTest, OverlappingAcquireRestartAndReleaseNeverOpenThePortTwice)
{
    ASSERT_TRUE(pty.ok());
    test::PtyOpens opens(pty.path());
    ASSERT_TRUE(opens.ok());
    test::FakeScale scale(pty, "W\r", liveLines(100000));
    ScaleDeviceConfig slow = config;
    // A different baud rate makes the two configurations incompatible, so acquiring one while the
    // other is in use forces a restart.
    slow.baud = 4800;
    // A fixed seed gives the same sequence of calls in each run; only the thread timing still
    // varies.
    QRandomGenerator random(78);
    std::vector<QFuture<void>> futures;
    int maxAlive = 0;
    // The number of workers is sampled at each change signal and once per round, so that a short
    // overlap is more likely to be caught.
    QObject::connect(
        &live, &ScaleLive::changed, &live, [&] { maxAlive = std::max(maxAlive, live.workersAlive()); });
    // Two sale screens open and close in any order while the settings page restarts with either
    // baud rate; the events between the calls vary, so that calls land while a worker starts or
    // stops.
    bool holds[2] = { false, false };
    for (int round = 0; round < 120; ++round) {
        const int screen = int(random.bounded(2));
        const ScaleDeviceConfig& pick = random.bounded(2) ? config : slow;
        // Each screen alternates between acquire and release, so the user count must equal the
        // number of true entries: { true, false } means 1.
        if (holds[screen]) {
            live.release();
        } else {
            futures.push_back(live.acquire(pick));
        }
        holds[screen] = !holds[screen];
        if (random.bounded(3) == 0)
            futures.push_back(live.restart(random.bounded(2) ? config : slow));
        // Runs the event loop between 0 and 5 times. With 0 the next call arrives before anything
        // from the last one was handled.
        for (int i = int(random.bounded(6)); i > 0; --i)
            QCoreApplication::processEvents();
        EXPECT_EQ(live.users(), int(holds[0]) + int(holds[1]));
        maxAlive = std::max(maxAlive, live.workersAlive());
    }
    // Screens still open after the last round are released, since otherwise the worker would
    // rightly keep running.
    for (const bool held : holds) {
        if (held)
            live.release();
    }
    // A call overtaken by a later one must still finish its future; a forgotten one would leave
    // its caller waiting.
    for (QFuture<void>& f : futures)
        await(f);
    expectAllStopped(opens);
    // Without at least one open the check on the next line would prove nothing.
    EXPECT_GT(opens.opens(), 0);
    EXPECT_EQ(opens.most(), 1) << "two opens of the port existed at once";
    EXPECT_LE(maxAlive, 1);
}

// Builds a message with only its kind set. The scripted workers below post these in place of the
// real worker's messages.
ScaleLiveMessage liveMessage(ScaleLiveMessage::Kind kind)
{
    ScaleLiveMessage message;
    message.kind = kind;
    return message;
}

// Frames the framer could not take apart are counted, logged at most once per ten seconds and
// never shown: the last good weight stays.
TEST_F(ScaleLiveTest, DamagedFramesOnlyCountAsSkippedAndAreLoggedOncePerTenSeconds)
{
    // Written on the worker's thread and read on the test's, hence atomic.
    std::atomic<bool> sent = false;
    live.setEntry([&](const ScaleDeviceConfig&, ScaleLiveLink& link, std::stop_token stop) {
        link.post(liveMessage(ScaleLiveMessage::Kind::Ready));
        link.post(liveMessage(ScaleLiveMessage::Kind::Open));
        ScaleLiveMessage good = liveMessage(ScaleLiveMessage::Kind::Reading);
        good.reading.ok = true;
        good.reading.stable = true;
        good.reading.weight = 1.25;
        good.reading.unit = QStringLiteral("kg");
        link.post(good);
        for (int i = 0; i < 3; ++i) {
            ScaleLiveMessage skip = liveMessage(ScaleLiveMessage::Kind::Skip);
            skip.text = QStringLiteral("frame 01 02 7F: damaged %1").arg(i);
            link.post(skip);
        }
        sent = true;
        // Ends on either way of being stopped, the token or the "stop" text in the link, and looks
        // again after waiting at most about 20 ms.
        while (!stop.stop_requested() && !link.take().contains(QStringLiteral("stop")))
            link.waitTold(20, stop);
        link.post(liveMessage(ScaleLiveMessage::Kind::Closed));
    });
    await(live.acquire(config));
    // The worker having posted the messages does not mean that the controller has handled them, so
    // the skipped count is awaited too.
    ASSERT_TRUE(spinUntil([&] { return sent && live.skipped() == 3; })) << live.skipped();
    ASSERT_TRUE(hasReading()) << "the good reading stays the last one";
    EXPECT_EQ(live.last()->weight, 1.25);
    EXPECT_EQ(live.lastSkip(), QStringLiteral("frame 01 02 7F: damaged 2"));
    // The three skips come within moments of each other: the first is logged as "1 so far", the
    // other two only raise the count to 3.
    EXPECT_EQ(loggedStarting(QStringLiteral("skipped damaged frame (1 so far): ")), 1);
    EXPECT_EQ(loggedStarting(QStringLiteral("skipped damaged frame")), 1);
}

TEST_F(ScaleLiveTest, AWorkerThatDoesNotAnswerInTimeLeavesTheErrorOther)
{
    ScaleLive::Limits limits = live.limits();
    limits.startMs = 200;
    live.setLimits(limits);
    // Never says that it runs; ends when it is told to stop.
    live.setEntry([](const ScaleDeviceConfig&, ScaleLiveLink& link, std::stop_token stop) {
        while (!stop.stop_requested() && !link.take().contains(QStringLiteral("stop")))
            link.waitTold(20, stop);
        link.post(liveMessage(ScaleLiveMessage::Kind::Closed));
    });
    // The future finishes even though no Ready message came; a start that takes too long ends in
    // the error state instead of blocking the caller.
    await(live.acquire(config));
    EXPECT_EQ(live.state(), "error");
    EXPECT_EQ(live.errorKind(), "other");
    EXPECT_EQ(live.error(), "the worker did not answer within 200 ms");
    EXPECT_EQ(logged(QStringLiteral("live open failed: the worker did not answer within 200 ms")), 1);
    // The late worker is told to stop and ends, so the failed start leaves no thread behind.
    EXPECT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
    EXPECT_EQ(live.worker(), nullptr);
}

TEST_F(ScaleLiveTest, AWorkerPastTheStopLimitEndsBeforeTheNextOneStarts)
{
    ScaleLive::Limits limits = live.limits();
    limits.stopMs = 100;
    live.setLimits(limits);
    std::atomic<bool> letGo = false;
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    // Deaf to "stop" until the test lets it go.
    live.setEntry([&](const ScaleDeviceConfig&, ScaleLiveLink& link, std::stop_token) {
        // Counts the workers inside this function. One after the other gives 1, 0, 1 and most
        // stays 1; an overlap would make it 2.
        most = std::max(most.load(), ++running);
        // Ready alone completes the acquire; no Open message is needed for the state to become
        // "live".
        link.post(liveMessage(ScaleLiveMessage::Kind::Ready));
        while (!letGo)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        link.post(liveMessage(ScaleLiveMessage::Kind::Closed));
    });
    await(live.acquire(config));
    live.release();
    ASSERT_TRUE(spinUntil([&] { return live.state() == u"off"; })) << "the stop goes on after its limit";
    // The state is already "off", but the thread still runs. It keeps counting as alive until it
    // has really ended.
    EXPECT_EQ(live.workersAlive(), 1);

    QFuture<void> again = live.acquire(config);
    EXPECT_EQ(live.state(), "opening");
    EXPECT_EQ(live.workersStarted(), 1) << "the next worker waits for the first to end";
    // The flag stays set, so the second worker passes the loop at once and needs no letting go of
    // its own.
    letGo = true;
    await(again);
    EXPECT_EQ(live.workersStarted(), 2);
    EXPECT_EQ(live.state(), "live");
    EXPECT_EQ(most.load(), 1);
    live.release();
    EXPECT_TRUE(spinUntil([&] { return live.workersAlive() == 0; }));
}

TEST(ScaleLiveStableTest, TheStableWeightIsAFreshStableOkReadingAboveZero)
{
    struct Case {
        const char* name;
        bool ok;
        double weight;
        bool stable;
        const char* code;
        qint64 ageMs;
        std::optional<double> expected;
    };
    // The age limit is inclusive: a reading stamped 50000 still counts at 51500, but no longer at
    // 51501.
    const Case cases[] = {
        { "fresh", true, 1.25, true, "", 0, 1.25 },
        { "at the boundary", true, 1.25, true, "", 1500, 1.25 },
        { "one millisecond past", true, 1.25, true, "", 1501, std::nullopt },
        { "1.6 s old", true, 1.25, true, "", 1600, std::nullopt },
        { "moving", true, 1.25, false, "", 0, std::nullopt },
        { "zero", true, 0, true, "", 0, std::nullopt },
        { "unstable", false, 1.25, false, "unstable", 0, std::nullopt },
        { "no reply", false, 0, true, "no reply", 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 now = 50000;
        // The controller asks this function for the time. It holds now by reference, so adding to
        // now ages the reading without any waiting.
        ScaleLive live([&now] { return now; });
        ScaleRead reading;
        reading.ok = c.ok;
        reading.weight = c.weight;
        reading.stable = c.stable;
        reading.code = QString::fromLatin1(c.code);
        // The reading is handed in directly, without a worker. A failed reading makes the state
        // "live" as well, because that state tells of the connection and not of the weight.
        live.onReading(reading);
        EXPECT_EQ(live.state(), "live");
        now += c.ageMs;
        EXPECT_EQ(live.stableWeight(), c.expected);
    }
}

// An empty request means that the scale sends by itself and the worker only listens. Protocol 2
// asks with the single byte ENQ.
TEST(ScaleLiveRequestTest, ThePolledProtocolsAskAndTheOthersListen)
{
    EXPECT_EQ(scaleLiveRequest(0), QByteArray("W\r"));
    EXPECT_EQ(scaleLiveRequest(1), QByteArray("W\r\n"));
    EXPECT_EQ(scaleLiveRequest(2), QByteArray("\x05"));
    EXPECT_EQ(scaleLiveRequest(3), QByteArray());
    EXPECT_EQ(scaleLiveRequest(4), QByteArray());
}

} // namespace
} // namespace tavlo
