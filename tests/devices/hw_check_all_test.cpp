/*
 * Runs the hardware checks against a fixture whose monitors, printers and ports the tests script,
 * and compares the state, issues, setting and actions of each result. The display tests call a
 * single check directly. The others mostly start a group of checks, which hands back a stream that
 * signals each result as it comes and then its end. The signals arrive while the test spins, so a
 * test connects first and then spins until its condition holds.
 */
#include "tavlo/devices/hw_check.h"

#include "devices/fake_scale.h"
#include "devices/hw_check_fixture.h"
#include "devices/serial_pty.h"
#include "tavlo/core/app_error.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace tavlo {
namespace {

using test::await;
using test::spinUntil;

const QString hwPrimaryId = QStringLiteral("\\\\.\\DISPLAY1");
const QString hwSecondId = QStringLiteral("\\\\.\\DISPLAY2");

class HwDisplayCheckTest : public test::HwCheckFixture {
protected:
    // With the display switched off the check answers "off" at once with no issues, so these tests
    // switch it on first.
    HwDisplayCheckTest() { settings->setCustDispEnabled(true); }
};

TEST_F(HwDisplayCheckTest, TheTargetMonitorIsTheChosenOneOrTheFirstBesideThePrimary)
{
    const QVariantMap primary = test::hwScreen(hwPrimaryId, QStringLiteral("Dell"), 1920, 1080, true);
    const QVariantMap second = test::hwScreen(hwSecondId, QStringLiteral("Pole screen"), 800, 600, false);
    // Has no name, so its id stands in for the name in the expected issue and setting.
    const QVariantMap third = test::hwScreen(QStringLiteral("\\\\.\\DISPLAY3"), QString(), 1024, 768, false);
    struct Case {
        const char* what;
        QVariantList screens;
        QString chosen;
        HwState state;
        QString issues;
        QString setting;
    };
    // The number of monitors is judged before the choice: a single monitor fails as screenOne even
    // when it is the chosen one. With three monitors and no choice, the first that is not primary
    // wins, so the issue names "Pole screen" and the setting reads 800×600. An id that matches no
    // monitor, such as DISPLAY9, fails as screenGone instead of falling back to another monitor,
    // and the setting then shows the bare id.
    const Case cases[] = {
        { "one monitor", { primary }, QString(), HwState::fail, QStringLiteral("screenOne"), QString() },
        { "one monitor, one chosen", { primary }, hwPrimaryId, HwState::fail, QStringLiteral("screenOne"),
            hwPrimaryId },
        { "none reported", {}, QString(), HwState::fail, QStringLiteral("screenOne"), QString() },
        { "automatic: the first secondary", { primary, second, third }, QString(), HwState::reachable,
            QStringLiteral("screenFound(name=Pole screen)"), QStringLiteral("Pole screen  800×600") },
        { "the chosen one", { primary, second, third }, QStringLiteral("\\\\.\\DISPLAY3"), HwState::reachable,
            QStringLiteral("screenFound(name=\\\\.\\DISPLAY3)"),
            QStringLiteral("\\\\.\\DISPLAY3  1024×768") },
        { "the chosen one is the primary", { primary, second }, hwPrimaryId, HwState::reachable,
            QStringLiteral("screenFound(name=Dell)"), QStringLiteral("Dell  1920×1080  ★") },
        { "the chosen one is gone", { primary, second }, QStringLiteral("\\\\.\\DISPLAY9"), HwState::fail,
            QStringLiteral("screenGone(id=\\\\.\\DISPLAY9)"), QStringLiteral("\\\\.\\DISPLAY9") },
    };
    for (const Case& c : cases) {
        screens = c.screens;
        settings->setCustDispScreen(c.chosen);
        const HwResult result = check(HwDevice::custDisplay, true);
        EXPECT_EQ(result.state, c.state) << c.what;
        EXPECT_EQ(sigs(result).join(u' '), c.issues) << c.what;
        EXPECT_EQ(result.setting, c.setting) << c.what;
        EXPECT_EQ(result.actions, std::set<HwAction> { HwAction::test }) << c.what;
    }
    // The detail lists every monitor with its id and marks the primary in words, whichever one is
    // the target; the setting shows the target alone.
    screens = { primary, second };
    settings->setCustDispScreen(QString());
    EXPECT_EQ(check(HwDevice::custDisplay).detail,
        QStringLiteral("\\\\.\\DISPLAY1/Dell 1920x1080 primary, \\\\.\\DISPLAY2/Pole screen 800x600"));
}

TEST_F(HwDisplayCheckTest, AnOpenWindowAndASilentRunnerShowInTheResult)
{
    screens = { test::hwScreen(hwPrimaryId, QStringLiteral("Dell"), 1920, 1080, true),
        test::hwScreen(hwSecondId, QStringLiteral("Side"), 800, 600, false) };
    // The window has to be open before the check, since that is what turns the issue from
    // screenFound into screenOpen.
    ASSERT_TRUE(await(CustDisplay::instance().show(settings.get())));
    EXPECT_EQ(
        sigs(check(HwDevice::custDisplay, true)), QStringList { QStringLiteral("screenOpen(name=Side)") });

    const QStringList before = logLines();
    // A failed monitor query is reported like a machine with one monitor and leaves the detail
    // empty; the error does not reach the caller.
    screensFail = true;
    const HwResult silent = check(HwDevice::custDisplay, true);
    EXPECT_EQ(silent.state, HwState::fail);
    EXPECT_EQ(sigs(silent), QStringList { QStringLiteral("screenOne") });
    EXPECT_TRUE(silent.detail.isEmpty());
    EXPECT_EQ(logLines(), before) << "a quick check logs nothing, not even the monitors";

    settings->setCustDispEnabled(false);
    const HwResult off = check(HwDevice::custDisplay);
    EXPECT_EQ(off.state, HwState::off);
    EXPECT_TRUE(off.issues.isEmpty());
    EXPECT_TRUE(off.actions.empty());
}

class HwAllCheckTest : public test::HwCheckFixture { };

TEST_F(HwAllCheckTest, TheScannerWaitsForAScanAndTheUnlistedDevicesAreNeverChecked)
{
    const HwResult scanner = check(HwDevice::scanner, false);
    EXPECT_EQ(scanner.state, HwState::untested);
    EXPECT_EQ(sigs(scanner), QStringList { QStringLiteral("scanIdle") });
    EXPECT_TRUE(scanner.actions.empty());
    EXPECT_EQ(hwLines(), QStringList { QStringLiteral("scanner: untested scanIdle") });
    // Both are off without any setup in the fixture.
    for (const HwDevice device : { HwDevice::phonePrinter, HwDevice::camera })
        EXPECT_EQ(check(device).state, HwState::off);
}

TEST_F(HwAllCheckTest, AnEmptyListClosesTheStreamOnALaterTurn)
{
    const std::shared_ptr<HwCheckStream> stream = HwCheck::all(*settings, {});
    EXPECT_FALSE(stream->isFinished()) << "the caller connects first";
    int results = 0;
    int finished = 0;
    QObject::connect(stream.get(), &HwCheckStream::result, [&] { ++results; });
    QObject::connect(stream.get(), &HwCheckStream::finished, [&] { ++finished; });
    ASSERT_TRUE(spinUntil([&] { return finished > 0; }));
    // Gives a second end signal the time to show up, which the count of one below would catch.
    test::spinFor(20);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(results, 0);
    EXPECT_TRUE(stream->results().isEmpty());
}

// Results come as the checks end: the printer, listed first, waits for its spooler.
TEST_F(HwAllCheckTest, ResultsComeInTheOrderTheChecksEndAndAFailedCheckBecomesTestFailed)
{
    // Started but not finished, this promise holds the receipt printer's check open until the test
    // completes it.
    auto spooler = std::make_shared<QPromise<std::optional<WinPrinterInfo>>>();
    spooler->start();
    probe.onPrinter = [spooler](const QString& name) {
        if (name == QStringLiteral("Broken"))
            return QtFuture::makeExceptionalFuture<std::optional<WinPrinterInfo>>(
                std::make_exception_ptr(AppError(QStringLiteral("the spooler worker crashed"))));
        return spooler->future();
    };
    settings->setReceiptPrinter(QStringLiteral("Slow"), QStringLiteral("Slow"));
    settings->setA4Printer(QStringLiteral("Broken"), QStringLiteral("Broken"));

    const std::shared_ptr<HwCheckStream> stream = HwCheck::all(*settings,
        { HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::scanner, HwDevice::pole }, true);
    QStringList order;
    bool closedAfterAll = false;
    QObject::connect(stream.get(), &HwCheckStream::result,
        [&](const HwResult& r) { order.append(hwDeviceName(r.device)); });
    // Notes how many results had come at the moment of the end signal, so an end sent before the
    // last result would leave the flag false.
    QObject::connect(stream.get(), &HwCheckStream::finished, [&] { closedAfterAll = order.size() == 4; });
    // Three of the four checks can end while the first listed one still waits. Their order among
    // themselves is left open.
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_FALSE(order.contains(QStringLiteral("receiptPrinter")));
    EXPECT_FALSE(stream->isFinished());

    WinPrinterInfo idle;
    idle.name = QStringLiteral("Slow");
    spooler->addResult(idle);
    spooler->finish();
    ASSERT_TRUE(spinUntil([&] { return stream->isFinished(); }));
    EXPECT_TRUE(closedAfterAll);
    EXPECT_EQ(order.last(), "receiptPrinter");
    const QList<HwResult>& results = stream->results();
    ASSERT_EQ(results.size(), 4);
    // The failed check may sit anywhere among the first three results, so it is looked up by its
    // device. Its error text appears in both the issue and the detail, while the setting and
    // actions stay empty.
    for (const HwResult& r : results) {
        if (r.device != HwDevice::a4Printer)
            continue;
        EXPECT_EQ(r.state, HwState::fail);
        EXPECT_EQ(sigs(r), QStringList { QStringLiteral("testFailed(detail=the spooler worker crashed)") });
        EXPECT_EQ(r.detail, "the spooler worker crashed");
        EXPECT_TRUE(r.setting.isEmpty());
        EXPECT_TRUE(r.actions.empty());
    }
    EXPECT_EQ(results.last().state, HwState::reachable);

    // One check alone passes the error on.
    EXPECT_THROW(await(HwCheck::check(HwDevice::a4Printer, *settings, true)), AppError);
}

// The full run over real pseudo-terminals, a scripted scale and two monitors. No device may end as
// failed, and those set up here must report the expected first issue.
TEST_F(HwAllCheckTest, EightDevicesGiveEightResultsAndTheLastClosesTheStream)
{
    test::SerialPty polePty;
    test::SerialPty scalePty;
    test::SerialPty drawerPty;
    ASSERT_TRUE(polePty.ok() && scalePty.ok() && drawerPty.ok());
    probe.list({ polePty.path(), scalePty.path(), drawerPty.path() }, false);
    // Declared after its terminal, which it holds by reference, so it is destroyed first and its
    // thread is joined while the terminal still exists. The script has a single reply; a further
    // request would get silence.
    test::FakeScale scale(scalePty, "W\r", { QByteArrayLiteral("ST,GS,+000.500kg\r\n") });
    settings->setPoleEnabled(true);
    settings->setPolePort(polePty.path());
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(scalePty.path());
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(drawerPty.path());
    settings->setCustDispEnabled(true);
    screens = { test::hwScreen(hwPrimaryId, QStringLiteral("Dell"), 1920, 1080, true),
        test::hwScreen(hwSecondId, QStringLiteral("Side"), 800, 600, false) };
    // A new, empty folder, which is why the backup check below answers backupNone.
    QTemporaryDir backups;
    settings->setBackupDir(backups.path());
    // The test scheduler's queues when it runs; else the printers ask each time.
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString a4 = qEnvironmentVariable("TAVLO_TEST_PRINTER_A4");
    settings->setReceiptPrinter(raw, raw);
    settings->setA4Printer(a4, a4);

    const std::shared_ptr<HwCheckStream> stream = HwCheck::all(*settings, HwCheck::devicesFor(), false);
    // Stays -1 until the end signal, then holds the number of results the stream had at that
    // moment.
    int finishedAt = -1;
    QObject::connect(
        stream.get(), &HwCheckStream::finished, [&] { finishedAt = int(stream->results().size()); });
    ASSERT_TRUE(spinUntil([&] { return stream->isFinished(); }));
    EXPECT_EQ(finishedAt, 8);
    std::set<HwDevice> seen;
    for (const HwResult& r : stream->results()) {
        seen.insert(r.device);
        EXPECT_NE(r.state, HwState::fail) << r.text().toStdString();
    }
    // Eight results from eight different devices mean that none was reported twice or left out.
    EXPECT_EQ(seen.size(), 8);
    std::map<HwDevice, QString> first;
    // Keeps only the code of the first issue, or an empty text when a result has none.
    for (const HwResult& r : stream->results())
        first[r.device] = r.issues.isEmpty() ? QString() : r.issues.first().code();
    EXPECT_EQ(first[HwDevice::pole], "portOpens");
    EXPECT_EQ(first[HwDevice::scale], "scaleReplies");
    EXPECT_EQ(first[HwDevice::drawer], "portOpens");
    EXPECT_EQ(first[HwDevice::custDisplay], "screenFound");
    EXPECT_EQ(first[HwDevice::backupFolder], "backupNone");
    EXPECT_EQ(first[HwDevice::scanner], "scanIdle");
    // The printers' codes are compared only when the environment names a queue; otherwise the loop
    // above asks only that they do not fail.
    if (!raw.isEmpty()) {
        EXPECT_EQ(first[HwDevice::receiptPrinter], "printerReady");
        EXPECT_EQ(first[HwDevice::a4Printer], "printerReady");
    }
    // Has to be counted before the next run starts.
    EXPECT_EQ(hwLines().size(), 8) << "a full check logs each result";

    // A caller that lets the stream go early loses nothing but the results.
    bool done = false;
    {
        // The block drops the caller's only pointer while the checks may still be running. The end
        // signal must come all the same, so the stream has to live on without its caller. The flag
        // it sets is declared outside the block because the signal can come after the block has
        // ended.
        const std::shared_ptr<HwCheckStream> dropped = HwCheck::all(*settings, HwCheck::devicesFor(), true);
        QObject::connect(dropped.get(), &HwCheckStream::finished, [&] { done = true; });
    }
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

} // namespace
} // namespace tavlo
