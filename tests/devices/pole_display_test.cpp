#include "tavlo/devices/pole_display.h"

#include "devices/device_fakes.h"
#include "devices/serial_pty.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <pthread.h>
#include <sched.h>
#include <utility>

namespace tavlo {
namespace {

using test::await;
using test::bytesOf;

// Timers that fire only when the test moves time on.
class PoleFakeTimers : public PoleTimers {
public:
    Id start(int ms, std::function<void()> fn) override
    {
        const Id id = ++_next;
        _pending[id] = { now + ms, std::move(fn) };
        return id;
    }
    void cancel(Id id) override { _pending.erase(id); }
    void advance(int ms)
    {
        const qint64 until = now + ms;
        for (;;) {
            auto next = _pending.end();
            for (auto it = _pending.begin(); it != _pending.end(); ++it) {
                if (it->second.first <= until
                    && (next == _pending.end() || it->second.first < next->second.first))
                    next = it;
            }
            if (next == _pending.end())
                break;
            now = next->second.first;
            auto fn = std::move(next->second.second);
            _pending.erase(next);
            fn();
        }
        now = until;
    }
    int pending() const { return int(_pending.size()); }

    qint64 now = 0;

private:
    Id _next = 0;
    std::map<Id, std::pair<qint64, std::function<void()>>> _pending;
};

// The two lines of set 0 as they go out: cursor to row 1, line 1, cursor to row 2, line 2.
QByteArray escPos(const QByteArray& line1, const QByteArray& line2, bool reset)
{
    return (reset ? bytesOf({ 0x1b, 0x40 }) : QByteArray()) + bytesOf({ 0x1f, 0x24, 1, 1 }) + line1
        + bytesOf({ 0x1f, 0x24, 1, 2 }) + line2;
}

QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

CartSnapshot cartOf(
    const QString& nameEn, const QString& total, const QString& net, const QString& change = {})
{
    CartSnapshot cart;
    CartLineSnap line;
    line.name = QStringLiteral("حليب");
    line.nameEn = nameEn;
    line.code = QString();
    line.total = total;
    cart.lines.push_back(line);
    cart.net = net;
    cart.change = change;
    return cart;
}

// The driver of a device set of the test's own, over settings of its own, with a watcher that
// records the reports, fake idle timers and a diagnostics log whose pole lines the cases read.
// The display sits on a pseudo-terminal at 20 characters, enabled.
class PoleDisplayTest : public ::testing::Test {
protected:
    PoleDisplayTest()
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
        auto fakeWatch = std::make_unique<test::FakeHwWatch>();
        watch = fakeWatch.get();
        devices.setWatch(std::move(fakeWatch));
        pole().setTimers(&timers);
        settings->setPoleEnabled(true);
        settings->setPolePort(pty.path());
        pole().bind(settings.get());
    }
    ~PoleDisplayTest() override
    {
        devices.stop();
        Diag::close();
    }

    PoleDisplay& pole() { return devices.pole(); }
    QStringList poleLines() { return test::diagLines(_logDir.path(), QStringLiteral("pole")); }
    // Waits until the write loop has drained, then gives what reached the display.
    QByteArray written()
    {
        await(pole().flushed());
        return pty.drain();
    }

    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    PoleFakeTimers timers;
    test::SerialPty pty;
    DeviceSet devices;
    test::FakeHwWatch* watch = nullptr;
};

TEST_F(PoleDisplayTest, TheFirstFrameResetsTheDisplayAndTheNextDoesNot)
{
    ASSERT_TRUE(pty.ok());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("12.50 SAR"), QStringLiteral("12.50 SAR")));
    const QByteArray first = written();
    EXPECT_EQ(first, escPos("Milk" + blanks(11) + "12.50", "TOTAL" + blanks(10) + "12.50", true));
    EXPECT_EQ(first.size(), 50);
    EXPECT_EQ(pole().line1(), QStringLiteral("Milk           12.50"));
    EXPECT_EQ(pole().lastError(), QString());

    pole().onCart(cartOf(QStringLiteral("Bread"), QStringLiteral("3.00"), QStringLiteral("15.50")));
    EXPECT_EQ(written(), escPos("Bread" + blanks(11) + "3.00", "TOTAL" + blanks(10) + "15.50", false));
    EXPECT_EQ(watch->poleRecoveries, 2);
    EXPECT_TRUE(watch->poleFailures.isEmpty());
}

TEST_F(PoleDisplayTest, EachSaleScreenOnTheTwoLineSets)
{
    ASSERT_TRUE(pty.ok());
    settings->setPoleIdleText(QStringLiteral("  Hello  "));
    const CartSnapshot paid = cartOf(QStringLiteral("Milk"), QStringLiteral("12.50"),
        QStringLiteral("1,012.50 SAR"), QStringLiteral("87.50 SAR"));
    CartSnapshot nameless = cartOf(QString(), QStringLiteral("2.00"), QStringLiteral("2.00"));
    nameless.lines.back().name = QStringLiteral("خبز");
    CartSnapshot coded = nameless;
    coded.lines.back().code = QStringLiteral("C-17");
    LiveWeigh weigh;
    weigh.name = QStringLiteral("جبن");
    weigh.nameEn = QStringLiteral("Cheese");
    weigh.weight = QStringLiteral("1.250");
    weigh.unit = QStringLiteral(" kg ");
    weigh.price = QStringLiteral("40.00 SAR");
    weigh.total = QStringLiteral("50.00 SAR");
    LiveWeigh arabicOnly = weigh;
    arabicOnly.nameEn.clear();
    arabicOnly.unit = QStringLiteral("كغ");

    const struct {
        const char* what;
        std::function<void()> act;
        QByteArray line1;
        QByteArray line2;
    } cases[] = {
        { "change", [&] { pole().onCart(paid); }, "TOTAL" + blanks(7) + "1,012.50",
            "CHANGE" + blanks(9) + "87.50" },
        { "no English name", [&] { pole().onCart(nameless); }, "ITEM" + blanks(12) + "2.00",
            "TOTAL" + blanks(11) + "2.00" },
        { "code", [&] { pole().onCart(coded); }, "C-17" + blanks(12) + "2.00",
            "TOTAL" + blanks(11) + "2.00" },
        { "live", [&] { pole().onLive(weigh); }, "Cheese" + blanks(7) + "1.250kg",
            "x 40.00" + blanks(8) + "50.00" },
        { "live, no ASCII name or unit", [&] { pole().onLive(arabicOnly); }, "ITEM" + blanks(11) + "1.250",
            "x 40.00" + blanks(8) + "50.00" },
        { "thanks with change", [&] { pole().thankYou(QStringLiteral("100.00"), QStringLiteral("7.50")); },
            blanks(5) + "THANK YOU" + blanks(6), "CHANGE" + blanks(10) + "7.50" },
        { "thanks without change", [&] { pole().thankYou(QStringLiteral("100.00"), QString()); },
            blanks(5) + "THANK YOU" + blanks(6), "TOTAL" + blanks(9) + "100.00" },
        { "empty cart: idle", [&] { pole().onCart(CartSnapshot()); }, blanks(7) + "Hello" + blanks(8),
            blanks(20) },
        { "test", [&] { pole().test(); }, "TAVLO TEST" + blanks(1) + "12,345.67",
            blanks(5) + "LINE 2 OK" + blanks(6) },
        { "clear", [&] { pole().clearNow(); }, blanks(20), blanks(20) },
    };
    bool reset = true;
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(written(), escPos(c.line1, c.line2, reset)) << c.what;
        reset = false;
    }
    EXPECT_TRUE(pole().lastError().isEmpty());
}

TEST_F(PoleDisplayTest, TheOtherCommandSetsOnThePort)
{
    ASSERT_TRUE(pty.ok());
    const CartSnapshot cart
        = cartOf(QStringLiteral("Milk"), QStringLiteral("12.50"), QStringLiteral("12,345.67 SAR"));

    // AEDEX: no reset even on the first frame.
    settings->setPoleProtocol(2);
    settings->setPoleCols(8);
    pole().onCart(cart);
    // The net is wider than the line: its last 8 characters stay.
    EXPECT_EQ(written(), QByteArray("!#1Mi 12.50\r!#22,345.67\r"));

    // The LED after a set change: the reset again, the net on the TOTAL lamp, then the idle screen.
    pole().disconnect();
    settings->setPoleProtocol(3);
    pole().onCart(cart);
    EXPECT_EQ(written(), bytesOf({ 0x1b, 0x40, 0x1b, 0x73, 0x32, 0x1b, 0x51, 0x41 }) + "12345.67\r");
    EXPECT_EQ(pole().line2(), QStringLiteral("TOTAL"));
    pole().onCart(CartSnapshot());
    EXPECT_EQ(written(), bytesOf({ 0x1b, 0x73, 0x30, 0x0c }));

    const CartSnapshot wide
        = cartOf(QStringLiteral("Gold"), QStringLiteral("1"), QStringLiteral("123,456,789.00"));
    pole().onCart(wide);
    EXPECT_EQ(written(), bytesOf({ 0x1b, 0x73, 0x32, 0x1b, 0x51, 0x41 }) + "--------\r");
    pole().thankYou(QStringLiteral("10.00"), QStringLiteral("-2.50"));
    EXPECT_EQ(written(), bytesOf({ 0x1b, 0x73, 0x34, 0x1b, 0x51, 0x41 }) + "-2.50\r");
    pole().test();
    EXPECT_EQ(written(), bytesOf({ 0x1b, 0x73, 0x32, 0x1b, 0x51, 0x41 }) + "12345.67\r");

    // CD5220 after a change of port (here the same port again, as the settings section says).
    pole().disconnect();
    settings->setPoleProtocol(1);
    settings->setPoleCols(20);
    pole().clearNow();
    EXPECT_EQ(written(),
        bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 }) + blanks(20) + bytesOf({ 0x0d, 0x1b, 0x51, 0x42 })
            + blanks(20) + "\r");
    pole().clearNow();
    EXPECT_EQ(written(),
        bytesOf({ 0x1b, 0x51, 0x41 }) + blanks(20) + bytesOf({ 0x0d, 0x1b, 0x51, 0x42 }) + blanks(20) + "\r");
}

TEST_F(PoleDisplayTest, TheResetComesBackAfterAPortOrBaudChange)
{
    ASSERT_TRUE(pty.ok());
    test::SerialPty other;
    ASSERT_TRUE(other.ok());
    const CartSnapshot cart = cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00"));
    pole().onCart(cart);
    ASSERT_TRUE(written().startsWith(bytesOf({ 0x1b, 0x40 })));

    // The settings section changes the port, then disconnects: the same screen goes out again,
    // reset first, on the new port.
    settings->setPolePort(other.path());
    pole().disconnect();
    pole().onCart(cart);
    await(pole().flushed());
    EXPECT_EQ(other.drain(), escPos("Milk" + blanks(12) + "1.00", "TOTAL" + blanks(11) + "1.00", true));
    EXPECT_TRUE(pty.drain().isEmpty());

    // Without the disconnect, a change of baud or set is noticed by the driver itself: the
    // unchanged screen goes out again, reset first.
    settings->setPoleBaud(19200);
    pole().onCart(cart);
    await(pole().flushed());
    EXPECT_TRUE(other.drain().startsWith(bytesOf({ 0x1b, 0x40, 0x1f })));
    pole().onCart(cart);
    await(pole().flushed());
    EXPECT_TRUE(other.drain().isEmpty());
    settings->setPoleProtocol(1);
    pole().onCart(cart);
    await(pole().flushed());
    EXPECT_TRUE(other.drain().startsWith(bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 })));
    settings->setPolePort(pty.path());
    pole().onCart(cart);
    await(pole().flushed());
    EXPECT_TRUE(pty.drain().startsWith(bytesOf({ 0x1b, 0x40, 0x1b, 0x51, 0x41 })));
}

TEST_F(PoleDisplayTest, AnUnchangedScreenIsSentAgainOnlyAfterAFailedWrite)
{
    ASSERT_TRUE(pty.ok());
    const CartSnapshot cart = cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00"));
    const CartSnapshot next = cartOf(QStringLiteral("Tea"), QStringLiteral("2.00"), QStringLiteral("3.00"));
    pole().onCart(cart);
    ASSERT_EQ(written().size(), 50);
    pole().onCart(cart);
    EXPECT_FALSE(pole()._pendingFrame().has_value());
    EXPECT_TRUE(written().isEmpty());

    {
        // Another program holds the port: the write fails.
        WinSerial held = WinSerial::open(pty.path(), 9600);
        pole().onCart(next);
        written();
        EXPECT_EQ(
            pole().lastError(), pty.path() + QStringLiteral(": cannot open (in use by another program)"));
        held.close();
    }
    pole().onCart(next);
    // After a good write the reset stays away, a failure does not bring it back.
    EXPECT_EQ(written(), escPos("Tea" + blanks(13) + "2.00", "TOTAL" + blanks(11) + "3.00", false));
    EXPECT_TRUE(pole().lastError().isEmpty());
}

TEST_F(PoleDisplayTest, FramesBeforeTheFirstGoodWriteAllCarryTheReset)
{
    ASSERT_TRUE(pty.ok());
    settings->setPolePort(pty.path() + QStringLiteral("-gone"));
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    written();
    settings->setPolePort(pty.path());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    EXPECT_TRUE(written().startsWith(bytesOf({ 0x1b, 0x40 })));
}

TEST_F(PoleDisplayTest, ABurstWhileAWriteIsHeldUpEndsInOneWriteOfTheLastCart)
{
    ASSERT_TRUE(pty.ok());
    // The display was reset already: a frame built before the first good write would carry the
    // reset as well.
    pole().clearNow();
    ASSERT_EQ(written().size(), 50);
    ASSERT_TRUE(pty.pause());
    pole().onCart(cartOf(QStringLiteral("Item0"), QStringLiteral("0.00"), QStringLiteral("0.00")));
    for (int i = 1; i <= 10; ++i) {
        pole().onCart(cartOf(QStringLiteral("Item%1").arg(i), QStringLiteral("%1.00").arg(i),
            QStringLiteral("%1.00").arg(i * 10)));
    }
    // Nothing has gone out: the first frame waits in the port, one frame waits behind it.
    EXPECT_TRUE(pty.drain().isEmpty());
    EXPECT_TRUE(pole()._pendingFrame().has_value());
    ASSERT_TRUE(pty.resume());
    EXPECT_EQ(written(),
        escPos("Item0" + blanks(11) + "0.00", "TOTAL" + blanks(11) + "0.00", false)
            + escPos("Item10" + blanks(9) + "10.00", "TOTAL" + blanks(9) + "100.00", false));
    EXPECT_EQ(watch->poleRecoveries, 3);
    EXPECT_TRUE(pole().lastError().isEmpty());
}

TEST_F(PoleDisplayTest, AMissingPortIsReportedOnceUntilAGoodWrite)
{
    ASSERT_TRUE(pty.ok());
    const QString gone = pty.path() + QStringLiteral("-gone");
    const QString sentence = gone + QStringLiteral(": cannot open (not on this PC)");
    settings->setPolePort(gone);
    for (int i = 0; i < 3; ++i) {
        pole().onCart(
            cartOf(QStringLiteral("Item%1").arg(i), QStringLiteral("1.00"), QStringLiteral("1.00")));
        written();
    }
    EXPECT_EQ(watch->poleFailures, QStringList { sentence });
    EXPECT_EQ(pole().lastError(), sentence);
    EXPECT_EQ(watch->poleRecoveries, 0);
    EXPECT_EQ(poleLines().count(QStringLiteral("write failed on %1 @9600: %2").arg(gone, sentence)), 3);

    settings->setPolePort(pty.path());
    pole().onCart(cartOf(QStringLiteral("Back"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    ASSERT_FALSE(written().isEmpty());
    EXPECT_EQ(watch->poleRecoveries, 1);
    EXPECT_EQ(pole().lastError(), QString());
    EXPECT_TRUE(poleLines().contains(QStringLiteral("write ok again on ") + pty.path()));

    // A new run of failures is reported again.
    settings->setPolePort(gone);
    pole().onCart(cartOf(QStringLiteral("Again"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    written();
    EXPECT_EQ(watch->poleFailures, (QStringList { sentence, sentence }));
}

TEST_F(PoleDisplayTest, FailuresWhileSwitchedOffAreNotReported)
{
    ASSERT_TRUE(pty.ok());
    settings->setPoleEnabled(false);
    settings->setPolePort(pty.path() + QStringLiteral("-gone"));
    await(pole().test());
    EXPECT_FALSE(pole().lastError().isEmpty());
    EXPECT_TRUE(watch->poleFailures.isEmpty());

    // A failed connect starts the run too: the write failure after it is not reported again.
    settings->setPoleEnabled(true);
    pole().disconnect();
    EXPECT_FALSE(await(pole().connect()));
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    written();
    EXPECT_TRUE(watch->poleFailures.isEmpty());
}

TEST_F(PoleDisplayTest, APortThatVanishesMidWriteIsAFailureNotACrash)
{
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.pause());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    pty.vanish();
    written();
    EXPECT_FALSE(pole().lastError().isEmpty());
    EXPECT_EQ(watch->poleFailures.size(), 1);
}

TEST_F(PoleDisplayTest, TheThankYouReturnsToIdleAfterSixSecondsUnlessACartComes)
{
    ASSERT_TRUE(pty.ok());
    pole().thankYou(QStringLiteral("10.00"), QString());
    written();
    EXPECT_TRUE(pole().idlePending());
    timers.advance(5999);
    EXPECT_EQ(pole().line1(), QStringLiteral("     THANK YOU"));
    timers.advance(1);
    EXPECT_FALSE(pole().idlePending());
    EXPECT_EQ(written(), escPos(blanks(6) + "WELCOME" + blanks(7), blanks(20), false));

    // A cart within the 6 s cancels the return; a second thank-you starts the 6 s again.
    pole().thankYou(QStringLiteral("10.00"), QStringLiteral("1.00"));
    written();
    timers.advance(3000);
    pole().thankYou(QStringLiteral("20.00"), QString());
    written();
    timers.advance(3000);
    EXPECT_TRUE(pole().idlePending());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    written();
    EXPECT_FALSE(pole().idlePending());
    timers.advance(60000);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(pole().line2(), QStringLiteral("TOTAL") + QString(11, u' ') + QStringLiteral("1.00"));
}

TEST_F(PoleDisplayTest, SwitchedOffSaleEventsWriteNothingButTestAndClearDo)
{
    ASSERT_TRUE(pty.ok());
    settings->setPoleEnabled(false);
    EXPECT_FALSE(pole().enabled());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    pole().onLive(LiveWeigh { QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("1"),
        QStringLiteral("kg"), QStringLiteral("1"), QStringLiteral("1"), true });
    pole().thankYou(QStringLiteral("1.00"), QString());
    EXPECT_FALSE(pole().idlePending());
    EXPECT_FALSE(pole()._pendingFrame().has_value());
    EXPECT_TRUE(pole().line1().isEmpty());

    // The test screen is the first thing that reaches the display.
    await(pole().test());
    EXPECT_EQ(pty.drain(), escPos("TAVLO TEST 12,345.67", blanks(5) + "LINE 2 OK" + blanks(6), true));
    await(pole().clearNow());
    EXPECT_EQ(pty.drain(), escPos(blanks(20), blanks(20), false));
    const QStringList lines = poleLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("test on %1 @9600 proto 0").arg(pty.path())))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("send 1f 24 01 01 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
                       "1f 24 01 02 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20")));
}

TEST_F(PoleDisplayTest, WithoutAPortOrSettingsNothingIsSent)
{
    ASSERT_TRUE(pty.ok());
    settings->setPolePort(QString());
    await(pole().test());
    await(pole().clearNow());
    EXPECT_FALSE(await(pole().connect()));
    EXPECT_TRUE(pole().lastError().isEmpty());
    EXPECT_FALSE(pole()._pendingFrame().has_value());

    PoleDisplay unbound;
    EXPECT_FALSE(unbound.enabled());
    EXPECT_EQ(unbound.cols(), 20);
    EXPECT_EQ(unbound.protocol(), 0);
    EXPECT_FALSE(await(unbound.connect()));
    await(unbound.test());
    EXPECT_EQ(unbound.worker(), nullptr);
}

TEST_F(PoleDisplayTest, ConnectOpensThePortAndKeepsTheOutcome)
{
    ASSERT_TRUE(pty.ok());
    int notices = 0;
    QObject listener;
    pole().listen(&listener, [&] { ++notices; });
    const QString gone = pty.path() + QStringLiteral("-gone");
    settings->setPolePort(gone);
    EXPECT_FALSE(await(pole().connect()));
    EXPECT_EQ(pole().lastError(), gone + QStringLiteral(": cannot open (not on this PC)"));
    EXPECT_EQ(notices, 1);
    settings->setPolePort(pty.path());
    EXPECT_TRUE(await(pole().connect()));
    EXPECT_EQ(pole().lastError(), QString());
    EXPECT_EQ(notices, 2);
    // Connecting sends nothing and keeps the reset for the first frame.
    EXPECT_TRUE(pty.drain().isEmpty());
    pole().clearNow();
    EXPECT_TRUE(written().startsWith(bytesOf({ 0x1b, 0x40 })));
    const QStringList lines = poleLines();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("connect failed: ") + gone + QStringLiteral(": cannot open (not on this PC)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("port %1 @9600 opens").arg(pty.path())));
}

TEST_F(PoleDisplayTest, ListenersHearLineChangesWhileTheyLive)
{
    ASSERT_TRUE(pty.ok());
    QStringList seen;
    auto listener = std::make_unique<QObject>();
    pole().listen(listener.get(), [&] { seen << pole().line1(); });
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    written();
    // The unchanged screen sends nothing and tells nobody.
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    EXPECT_EQ(seen, QStringList { QStringLiteral("Milk") + QString(12, u' ') + QStringLiteral("1.00") });
    listener.reset();
    pole().clearNow();
    written();
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(PoleDisplayTest, AListenerMayAddAnotherOrEndOneWhileItIsCalled)
{
    ASSERT_TRUE(pty.ok());
    QStringList heard;
    auto ended = std::make_unique<QObject>();
    QObject keeper;
    QObject late;
    bool added = false;
    pole().listen(&keeper, [&] {
        heard << QStringLiteral("first");
        if (!std::exchange(added, true)) {
            // Many more, so that the list must grow while it is walked.
            for (int i = 0; i < 64; ++i)
                pole().listen(&late, [&] { heard << QStringLiteral("late"); });
            ended.reset();
        }
    });
    pole().listen(ended.get(), [&] { heard << QStringLiteral("ended"); });
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    EXPECT_EQ(heard, QStringList { QStringLiteral("first") });
    written();
    heard.clear();
    pole().onCart(cartOf(QStringLiteral("Tea"), QStringLiteral("2.00"), QStringLiteral("3.00")));
    EXPECT_EQ(heard.size(), 65);
    EXPECT_EQ(heard.count(QStringLiteral("late")), 64);
    written();
}

// The settings are kept between events: a change must still reach the next frame.
TEST_F(PoleDisplayTest, ASettingsChangeReachesTheNextFrame)
{
    ASSERT_TRUE(pty.ok());
    const CartSnapshot cart = cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00"));
    pole().onCart(cart);
    ASSERT_EQ(written().size(), 50);

    settings->setPoleCols(12);
    EXPECT_EQ(pole().cols(), 12);
    pole().onCart(cart);
    EXPECT_EQ(written(), escPos("Milk" + blanks(4) + "1.00", "TOTAL" + blanks(3) + "1.00", false));

    settings->setPoleIdleText(QStringLiteral("OPEN"));
    pole().onCart(CartSnapshot());
    EXPECT_EQ(written(), escPos(blanks(4) + "OPEN" + blanks(4), blanks(12), false));

    settings->setPoleEnabled(false);
    EXPECT_FALSE(pole().enabled());
    pole().onCart(cart);
    EXPECT_TRUE(written().isEmpty());
    settings->setPoleEnabled(true);
    pole().onCart(cart);
    EXPECT_EQ(written().size(), 2 * (4 + 12));

    // Settings that are gone leave the driver unbound.
    settings.reset();
    EXPECT_FALSE(pole().enabled());
    EXPECT_EQ(pole().cols(), 20);
    pole().onCart(cartOf(QStringLiteral("Tea"), QStringLiteral("2.00"), QStringLiteral("3.00")));
    EXPECT_TRUE(written().isEmpty());
}

// Waits, without running the event loop, until `count` bytes have reached the device.
QByteArray poleReceiveWithoutEvents(test::SerialPty& pty, int count)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < test::answerWaitMs) {
        if (pty.waitReadable(100))
            got += pty.drain();
    }
    return got;
}

// The write loop has no timer: between frames it sleeps until the hand-over wakes it.
TEST_F(PoleDisplayTest, AFrameHandedToTheSleepingLoopGoesOutAtOnce)
{
    ASSERT_TRUE(pty.ok());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    ASSERT_EQ(written().size(), 50);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(test::spinUntil([&] { return pole()._loopAsleep(); })) << k;
        const int wakes = pole()._loopWakes();
        const QByteArray net = QByteArray::number(k + 2) + ".00";
        pole().onCart(cartOf(QStringLiteral("Tea"), QString::fromLatin1(net), QString::fromLatin1(net)));
        // The UI thread runs no event meanwhile: the hand-over itself has woken the loop.
        EXPECT_EQ(poleReceiveWithoutEvents(pty, 48),
            escPos("Tea" + blanks(13) + net, "TOTAL" + blanks(11) + net, false))
            << k;
        await(pole().flushed());
        // Back asleep after one wake: nothing but the frame woke it.
        ASSERT_TRUE(test::spinUntil([&] { return pole()._loopAsleep(); })) << k;
        EXPECT_EQ(pole()._loopWakes(), wakes + 1) << k;
    }
    EXPECT_EQ(watch->poleRecoveries, 4);
}

// Sleeps in the event loop until the future is done, woken by the event that finishes it.
bool poleSleepUntilDone(const QFuture<void>& future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(test::answerWaitMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.isFinished();
}

// Holds the calling thread, and the threads it starts meanwhile, to the core it is on.
class PoleOneCore {
public:
    PoleOneCore()
    {
        _held = pthread_getaffinity_np(pthread_self(), sizeof _before, &_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        _held = _held && pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    ~PoleOneCore()
    {
        if (_held)
            pthread_setaffinity_np(pthread_self(), sizeof _before, &_before);
    }
    PoleOneCore(const PoleOneCore&) = delete;
    PoleOneCore& operator=(const PoleOneCore&) = delete;
    bool held() const { return _held; }

private:
    cpu_set_t _before {};
    bool _held = false;
};

// A frame handed over as the loop goes to sleep must wake it or be seen by it, never be left in
// the slot. The hand-over comes the moment the last frame's outcome is in, when the loop is on its
// way to sleep: with the loop on a core of its own, and sharing the UI thread's core, where the
// woken UI thread is likely to run before the loop has reached its sleep. Each round ends only
// when the loop has drained, with the newest frame written last.
TEST_F(PoleDisplayTest, AHandOverRacingTheLoopToSleepIsNeverLost)
{
    ASSERT_TRUE(pty.ok());
    // The shortest wait after a write, so that the loop goes to sleep as often as it can.
    settings->setPoleBaud(115200);
    const auto frameOf = [](int i) {
        const QByteArray net = QByteArray::number(i) + ".00";
        return escPos(
            "Milk" + blanks(16 - int(net.size())) + net, "TOTAL" + blanks(15 - int(net.size())) + net, false);
    };
    const auto cartAt = [](int i) {
        const QString net = QString::number(i) + QStringLiteral(".00");
        return cartOf(QStringLiteral("Milk"), net, net);
    };
    const auto race = [&](PoleDisplay& pole, const char* where) {
        pole.clearNow();
        await(pole.flushed());
        ASSERT_EQ(pty.drain().size(), 50) << where;

        // Each frame once the last one's outcome is in, the UI thread asleep until it comes.
        int i = 0;
        for (; i < 50; ++i) {
            pole.onCart(cartAt(i));
            ASSERT_TRUE(poleSleepUntilDone(pole.flushed())) << where << ", frame " << i;
            ASSERT_EQ(pty.drain(), frameOf(i)) << where << ", frame " << i;
        }

        // A tight run of hand-overs while the outcomes are taken as they come: most frames replace
        // a waiting one, the newest goes to the loop as soon as the last outcome is in.
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < 100 * 48 && clock.elapsed() < test::answerWaitMs) {
            pole.onCart(cartAt(i++));
            QCoreApplication::processEvents();
            got += pty.drain();
        }
        const QFuture<void> loop = pole.flushed();
        ASSERT_TRUE(test::spinUntil([&] { return loop.isFinished(); })) << where;
        got += pty.drain();
        // Whole frames, each newer than the one before, the newest last.
        ASSERT_EQ(got.size() % 48, 0) << where;
        int previous = 49;
        for (qsizetype at = 0; at < got.size(); at += 48) {
            const int shown = got.mid(at + 4, 20).trimmed().mid(4).trimmed().split('.').value(0).toInt();
            EXPECT_GT(shown, previous) << where << ", at byte " << at;
            EXPECT_EQ(got.mid(at, 48), frameOf(shown)) << where << ", at byte " << at;
            previous = shown;
        }
        EXPECT_EQ(previous, i - 1) << where;
        EXPECT_FALSE(pole._pendingFrame().has_value()) << where;
        EXPECT_TRUE(pole.lastError().isEmpty()) << where;
    };

    race(pole(), "the loop on a core of its own");
    // A driver of its own, whose loop starts on this core.
    const PoleOneCore oneCore;
    ASSERT_TRUE(oneCore.held());
    PoleDisplay shared;
    shared.setTimers(&timers);
    shared.bind(settings.get());
    race(shared, "the loop on the UI thread's core");
    shared.stop();
}

TEST_F(PoleDisplayTest, DevicesAreThePortsOfThisPc)
{
    QList<PoleDevice> expected;
    for (const QString& name : WinSerial::ports())
        expected.append({ name, name });
    EXPECT_EQ(await(pole().devices()), expected);
}

TEST_F(PoleDisplayTest, LongAndForeignTextsKeepTheFrameShape)
{
    ASSERT_TRUE(pty.ok());
    settings->setPoleCols(100);
    EXPECT_EQ(pole().cols(), 40);
    settings->setPoleCols(1);
    EXPECT_EQ(pole().cols(), 8);
    const CartSnapshot cart = cartOf(
        QStringLiteral("مشروب 😀 طويل جدا جدا"), QStringLiteral("1,234,567,890.00 SAR"), QString(300, u'9'));
    pole().onCart(cart);
    const QByteArray frame = written();
    EXPECT_EQ(frame.size(), 2 + 4 + 8 + 4 + 8);
    EXPECT_EQ(frame.mid(6, 8), QByteArray("7,890.00"));
    EXPECT_EQ(frame.mid(18, 8), QByteArray("99999999"));
}

TEST_F(PoleDisplayTest, StoppedItSendsNothingMore)
{
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.pause());
    pole().onCart(cartOf(QStringLiteral("Milk"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    pole().onCart(cartOf(QStringLiteral("Tea"), QStringLiteral("1.00"), QStringLiteral("2.00")));
    const QFuture<void> loop = pole().flushed();
    pole().stop();
    EXPECT_TRUE(loop.isFinished());
    ASSERT_TRUE(pty.resume());
    pole().onCart(cartOf(QStringLiteral("Late"), QStringLiteral("1.00"), QStringLiteral("1.00")));
    await(pole().test());
    EXPECT_FALSE(pole()._pendingFrame().has_value());
}

} // namespace
} // namespace tavlo
