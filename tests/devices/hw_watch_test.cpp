/*
 * Exercises HwWatch, which checks devices at start and when sale screens open, and tells the user
 * about failures. The cases replace the clock, the ports and the printer answers, then read the
 * outcome from the notice hook, from remembered() and from the log. The central rule is a memory
 * per device: a failure already remembered with the same signature is not told again, and a
 * working result or recovered() clears it. Checks run asynchronously, so a case has to await or
 * spin before it reads any outcome.
 */
#include "tavlo/devices/hw_watch.h"

#include "devices/hw_check_fixture.h"
#include "tavlo/devices/hw_text.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;
using test::spinFor;
using test::spinUntil;

// A watcher of its own over the test probe: the machine's ports are the case's list, time moves
// only when the case moves it, and every notice is kept.
class HwWatchTest : public test::HwCheckFixture {
protected:
    HwWatchTest()
    {
        // Captures the fixture, not the time, so assigning to now moves the watcher's clock at its
        // next reading.
        probe.clock = [this] { return now; };
        // No default printer, and lookups that finish at once with nothing found, keep the
        // printers of the machine running the tests out of the results.
        probe.defaultName = QString();
        probe.onPrinter
            = [](const QString&) { return QtFuture::makeReadyFuture(std::optional<WinPrinterInfo>()); };
        // COM1 alone is the starting list, and watchMissing assumes it as its default.
        ports({ QStringLiteral("COM1") });
        // Signatures are stored because they compare as plain text. A case that needs the notice
        // object replaces this hook, and then this list stays empty.
        watch.onNotice = [this](const HwNotice& notice) { notices.append(notice.sig()); };
    }

    void ports(const QStringList& list)
    {
        probe.listOnly(list);
        // The port list is cached outside the probe object, so without the reset a check could
        // still answer with the ports of an earlier step or case.
        RealHwProbe::resetPortCache();
    }
    void usePole(const QString& port)
    {
        settings->setPoleEnabled(true);
        settings->setPolePort(port);
    }
    void useScale(const QString& port)
    {
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(port);
    }
    void useDrawer(const QString& port)
    {
        settings->setDrawerMode(QStringLiteral("serial"));
        settings->setDrawerPort(port);
    }
    // The summary lines of the quick checks so far.
    int quickChecks()
    {
        int n = 0;
        for (const QString& line : hwLines()) {
            // Both parts are required so that just the summary counts, such as "quick check 7
            // devices in 3 ms, 1 not working"; notice lines are left out. The result is a running
            // total, which is why cases compare it before and after.
            if (line.contains(QLatin1String("quick check ")) && line.contains(QLatin1String(" not working")))
                ++n;
        }
        return n;
    }
    void start() { await(watch.atStart(settings.get())); }
    // A sale screen opens `ms` after the case's start; its check, when one runs, is waited for.
    void saleAt(qint64 ms)
    {
        // Counted from t0 and not from the previous call, so a later step passes its full offset
        // and a negative value sets the clock back.
        now = t0.addMSecs(ms);
        watch.saleOpened(settings.get());
        // When the sale is skipped the watcher is idle already and this returns at once, so the
        // helper serves both outcomes.
        ASSERT_TRUE(spinUntil([&] { return !watch.busy(); }));
    }

    const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    // Must stay below t0: members are initialised in the order they are declared.
    QDateTime now = t0;
    HwWatch watch;
    QStringList notices;
};

// Builds the expected signature, for example "pole:portMissing(port=COM7,ports=COM1)". The list of
// present ports is part of it, so the same missing port with other ports around it counts as a
// different failure.
QString watchMissing(const char* device, const QString& port, const QString& ports = QStringLiteral("COM1"))
{
    return QString::fromLatin1(device) + QStringLiteral(":portMissing(port=") + port
        + QStringLiteral(",ports=") + ports + u')';
}

TEST_F(HwWatchTest, SaleScreensCheckAtMostOnceAMinute)
{
    // COM7 is not in the port list, so each check that runs finds the same failure; this lets the
    // case count checks and notices separately.
    usePole(QStringLiteral("COM7"));
    saleAt(0);
    EXPECT_EQ(quickChecks(), 1);
    EXPECT_EQ(notices, QStringList { watchMissing("pole", QStringLiteral("COM7")) });
    saleAt(59'999);
    EXPECT_EQ(quickChecks(), 1) << "just under a minute";
    saleAt(60'000);
    EXPECT_EQ(quickChecks(), 2) << "exactly a minute after the first";
    // The minute runs from the last check, made at 60 000: 119 000 is 59 000 later, which is still
    // too soon.
    saleAt(60'000 + 59'000);
    EXPECT_EQ(quickChecks(), 2);
    // A clock set back does not hold the checks off until it catches up.
    saleAt(-3600'000);
    // The clock now stands an hour before t0, so the time since the last check is negative.
    // Treating that as "less than a minute" would block checks for over an hour.
    EXPECT_EQ(quickChecks(), 3);
    EXPECT_EQ(notices.size(), 1) << "the same failure is told once";
    // Screens are counted even when no check follows: five were opened and three were checked.
    EXPECT_EQ(watch.salesOpened(), 5);
}

TEST_F(HwWatchTest, ASaleScreenDuringTheStartCheckIsDroppedButMovesTheMinute)
{
    usePole(QStringLiteral("COM7"));
    // The future is kept and not awaited, so that the sale below arrives while the check is still
    // running.
    QFuture<void> startCheck = watch.atStart(settings.get());
    ASSERT_TRUE(watch.busy());
    // Called directly because saleAt would wait for the watcher to become idle.
    watch.saleOpened(settings.get());
    await(startCheck);
    EXPECT_EQ(quickChecks(), 1);
    // No sale check has run yet, but the dropped sale at t0 already started the minute, so 59 000
    // is too early and 60 000 is not.
    saleAt(59'000);
    EXPECT_EQ(quickChecks(), 1);
    saleAt(60'000);
    EXPECT_EQ(quickChecks(), 2);
}

TEST_F(HwWatchTest, TheStartAndTheSaleChecksListTheirDevices)
{
    // Joining the names makes the comparison cover the order as well as the set.
    const auto names = [](const std::vector<HwDevice>& devices) {
        QStringList out;
        for (const HwDevice d : devices)
            out.append(hwDeviceName(d));
        return out.join(u' ');
    };
    // The A4 printer and the backup folder are checked at start but not at a sale; the scanner is
    // in neither list.
    EXPECT_EQ(names(HwWatch::startDevices()),
        QStringLiteral("receiptPrinter a4Printer custDisplay pole scale drawer backupFolder"));
    EXPECT_EQ(names(HwWatch::saleDevices()), QStringLiteral("receiptPrinter custDisplay pole scale drawer"));
    // The duration varies from run to run, so the pattern accepts any number there. The end anchor
    // keeps out lines that carry on after the summary.
    const auto summaries = [this] {
        return hwLines().filter(
            QRegularExpression(QStringLiteral("quick check \\d+ devices in \\d+ ms, \\d+ not working$")));
    };
    start();
    ASSERT_EQ(summaries().size(), 1);
    EXPECT_TRUE(summaries().last().contains(QLatin1String("quick check 7 devices in ")));
    // The clock has not moved since the start check, yet this sale is checked: a start check alone
    // does not begin the minute.
    saleAt(0);
    ASSERT_EQ(summaries().size(), 2);
    EXPECT_TRUE(summaries().last().contains(QLatin1String("quick check 5 devices in ")));
}

TEST_F(HwWatchTest, AFailureIsToldOnceUntilTheDeviceWorksAgain)
{
    usePole(QStringLiteral("COM7"));
    start();
    start();
    EXPECT_EQ(notices, QStringList { watchMissing("pole", QStringLiteral("COM7")) })
        << "found twice, told once";
    QStringList lines = hwLines();
    ASSERT_GE(lines.size(), 3);
    // The log holds a summary, then its notice, then the second check's summary, so the one notice
    // is next to last.
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(
        QStringLiteral("notice ") + watchMissing("pole", QStringLiteral("COM7"))));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" ms, 1 not working")))
        << "only the summary the second time";

    ports({ QStringLiteral("COM1"), QStringLiteral("COM7") });
    start();
    // A working result erases the remembered signature, which is what makes the next identical
    // failure news.
    EXPECT_EQ(watch.remembered(HwDevice::pole), std::nullopt) << "found working";
    ports({ QStringLiteral("COM1") });
    start();
    EXPECT_EQ(notices.size(), 2) << "fail, ok, fail: told again";

    // Another issue without working in between is another notice, as are other parameters.
    ports({ QStringLiteral("COM1"), QStringLiteral("COM2") });
    // Device, code and port are unchanged, but COM2 has joined the list of present ports, so the
    // signature differs and the failure is told again.
    start();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices.last(), watchMissing("pole", QStringLiteral("COM7"), QStringLiteral("COM1, COM2")));
    settings->setPolePort(QStringLiteral("COM1"));
    useScale(QStringLiteral("COM1"));
    start();
    // Pole and scale now share COM1. The case accepts more than one new notice and requires just
    // that the last one reports the conflict.
    ASSERT_GE(notices.size(), 4);
    EXPECT_TRUE(notices.last().contains(QLatin1String("portConflict"))) << notices.last().toStdString();
}

TEST_F(HwWatchTest, SeveralFailuresOfOneCheckMakeOneNotice)
{
    // Three different missing ports, so that the devices fail separately and do not report a port
    // conflict instead.
    usePole(QStringLiteral("COM7"));
    useScale(QStringLiteral("COM8"));
    useDrawer(QStringLiteral("COM9"));
    std::optional<HwNotice> told;
    watch.onNotice = [&](const HwNotice& notice) { told = notice; };
    saleAt(0);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->extras().size(), 2);
    // Rebuilding the leading notice without its extras gives its own signature; the combined one
    // is these parts joined by " + ".
    QStringList singles { HwNotice(told->device(), told->issue()).sig() };
    for (const HwNotice& extra : told->extras()) {
        EXPECT_TRUE(extra.extras().isEmpty());
        singles.append(extra.sig());
    }
    EXPECT_EQ(told->sig(), singles.join(QStringLiteral(" + ")));
    const QList<HwDevice> devices = told->devices();
    // Compared as sets because whichever check finishes first leads the notice.
    EXPECT_EQ(QSet<HwDevice>(devices.begin(), devices.end()),
        (QSet<HwDevice> { HwDevice::pole, HwDevice::scale, HwDevice::drawer }))
        << "in the order the checks finished";
    // Each device remembers its own signature and not the combined one, so one can recover without
    // the others being forgotten.
    EXPECT_EQ(watch.remembered(HwDevice::pole), watchMissing("pole", QStringLiteral("COM7")));
    EXPECT_EQ(watch.remembered(HwDevice::scale), watchMissing("scale", QStringLiteral("COM8")));
    EXPECT_EQ(watch.remembered(HwDevice::drawer), watchMissing("drawer", QStringLiteral("COM9")));
    EXPECT_TRUE(hwLines().last().endsWith(QStringLiteral("notice ") + told->sig()));
    EXPECT_TRUE(hwLines()[hwLines().size() - 2].endsWith(QStringLiteral(" ms, 3 not working")));
}

TEST_F(HwWatchTest, WhatThePageShowedIsNotToldAgain)
{
    usePole(QStringLiteral("COM7"));
    // The arguments must equal what the check will find, including the present ports, or the
    // signatures differ and the failure is told after all.
    const HwIssue issue(QStringLiteral("portMissing"),
        { { QStringLiteral("port"), QStringLiteral("COM7") },
            { QStringLiteral("ports"), QStringLiteral("COM1") } });
    watch.seen(HwResult(HwDevice::pole, HwState::fail, QStringLiteral("COM7"), { issue }));
    saleAt(0);
    EXPECT_TRUE(notices.isEmpty());
    // Shows that the check did run, so the silence comes from the memory and not from a skipped
    // check.
    EXPECT_EQ(quickChecks(), 1);

    // A result still checking changes nothing; a working one makes the next failure news.
    watch.seen(HwResult(HwDevice::pole, HwState::checking));
    EXPECT_TRUE(watch.remembered(HwDevice::pole));
    watch.seen(HwResult(HwDevice::pole, HwState::reachable));
    EXPECT_FALSE(watch.remembered(HwDevice::pole));
    saleAt(60'000);
    EXPECT_EQ(notices, QStringList { watchMissing("pole", QStringLiteral("COM7")) });

    // The scanner is not watched; a failure without an issue counts as working.
    watch.seen(HwResult(HwDevice::scanner, HwState::fail, {}, { HwIssue(QStringLiteral("scanNoEnter")) }));
    EXPECT_FALSE(watch.remembered(HwDevice::scanner));
    // Even through handle, which can tell a failure, the scanner produces no notice and leaves
    // nothing remembered.
    watch.handle(HwResult(HwDevice::scanner, HwState::fail, {}, { HwIssue(QStringLiteral("scanNoEnter")) }));
    // With no issue there is nothing to tell, and the pole failure remembered from the sale above
    // is cleared.
    watch.handle(HwResult(HwDevice::pole, HwState::fail));
    EXPECT_FALSE(watch.remembered(HwDevice::pole));
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(HwWatchTest, PoleWriteFailuresBecomeTheirIssue)
{
    usePole(QStringLiteral("COM7"));
    ports({ QStringLiteral("COM1"), QStringLiteral("COM2") });
    // The failure arrives as plain text. "Not on this PC" becomes portMissing, whose signature
    // lists the present ports, and the notice may come later, hence the wait.
    watch.poleFailed(settings.get(), QStringLiteral("COM7: cannot open (not on this PC)"));
    ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(
        notices, QStringList { watchMissing("pole", QStringLiteral("COM7"), QStringLiteral("COM1, COM2")) });

    // Any remembered pole failure keeps the later ones quiet, until a good write.
    watch.poleFailed(settings.get(), QStringLiteral("COM7: cannot open (in use by another program)"));
    // Stricter than the checks: a busy port is another issue than the remembered missing one, yet
    // it stays quiet.
    EXPECT_EQ(notices.size(), 1);
    watch.recovered(HwDevice::pole);
    watch.poleFailed(settings.get(), QStringLiteral("COM7: cannot open (in use by another program)"));
    // Read without spinning, because a busy port is told before poleFailed returns.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.last(), QStringLiteral("pole:portBusy(port=COM7)"));
    watch.recovered(HwDevice::pole);
    watch.poleFailed(settings.get(), QStringLiteral("write failed"));
    ASSERT_EQ(notices.size(), 3);
    // Text that fits neither known cause becomes the detail of portError. It names no port, so
    // COM7 has to come from the settings.
    EXPECT_EQ(notices.last(), QStringLiteral("pole:portError(port=COM7,detail=write failed)"));

    // A port that vanished from a PC without any port.
    watch.recovered(HwDevice::pole);
    ports({});
    watch.poleFailed(settings.get(), QStringLiteral("COM7: cannot open (not on this PC)"));
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 4; }));
    // With no ports on the machine the signature ends in "ports=)", the argument being present but
    // empty.
    EXPECT_EQ(notices.last(), watchMissing("pole", QStringLiteral("COM7"), QString()));
}

TEST_F(HwWatchTest, APoleWriteFailureAfterTheStartCheckFoundAnotherIsQuiet)
{
    usePole(QStringLiteral("COM7"));
    start();
    ASSERT_EQ(notices.size(), 1);
    watch.poleFailed(settings.get(), QStringLiteral("COM7: cannot open (in use by another program)"));
    watch.failed(HwIssue(QStringLiteral("portMissing"),
        { { QStringLiteral("port"), QStringLiteral("COM7") },
            { QStringLiteral("ports"), QStringLiteral("COM1") } }));
    // There is no event to wait for when nothing should happen, so the loop spins briefly to give
    // a late notice the chance to appear.
    spinFor(20);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(HwWatchTest, TheCustomerDisplayIsCheckedAgainWhenItsWindowFails)
{
    settings->setCustDispEnabled(true);
    // A single screen leaves none for the customer, which gives the screenOne issue.
    screens = { test::hwScreen(QStringLiteral("\\\\.\\DISPLAY1"), QStringLiteral("Dell"), 1920, 1080, true) };
    await(watch.recheck(settings.get()));
    EXPECT_EQ(notices, QStringList { QStringLiteral("custDisplay:screenOne") });
    // Runs although the clock has not moved, so a recheck is not held back by the one-minute
    // limit; the remembered failure is what keeps it quiet.
    await(watch.recheck(settings.get()));
    EXPECT_EQ(notices.size(), 1);
    // A failing runner is a finding of the check, not an error of the recheck.
    screensFail = true;
    await(watch.recheck(settings.get()));
    for (const QString& line : hwLines())
        EXPECT_FALSE(line.contains(QLatin1String("recheck custDisplay failed"))) << line.toStdString();
}

TEST_F(HwWatchTest, WithoutAHookNoticesAreOnlyLoggedAndAfterStopNothingRuns)
{
    usePole(QStringLiteral("COM7"));
    watch.onNotice = nullptr;
    start();
    EXPECT_TRUE(hwLines().join(u'\n').contains(
        QStringLiteral("notice ") + watchMissing("pole", QStringLiteral("COM7"))));
    // Clears the remembered failure, so that the silence after stop() cannot be put down to the
    // memory.
    watch.recovered(HwDevice::pole);
    watch.onNotice = [this](const HwNotice& notice) { notices.append(notice.sig()); };
    watch.stop();
    EXPECT_FALSE(watch.onNotice);
    const int before = quickChecks();
    // start() awaits the future, so atStart must still return one that finishes after stop().
    start();
    saleAt(0);
    EXPECT_EQ(quickChecks(), before);
}

TEST_F(HwWatchTest, TheNoticeTextIsTheLanguagesLine)
{
    usePole(QStringLiteral("COM7"));
    std::optional<HwNotice> told;
    watch.onNotice = [&](const HwNotice& notice) { told = notice; };
    start();
    // Stops the case here when nothing was told, since the lines below dereference the optional.
    ASSERT_TRUE(told);
    // The catalogue is a temporary that lives until the end of the full expression, long enough
    // for the call to build its text.
    EXPECT_EQ(HwText::notice(*lookupL(QStringLiteral("en")), *told),
        QStringLiteral("Pole display / LED is not working: port COM7 is not on this PC."));
    EXPECT_EQ(HwText::notice(*lookupL(QStringLiteral("ar")), *told),
        QStringLiteral("شاشة العمود / LED لا تعمل: المنفذ COM7 غير موجود."));
}

} // namespace
} // namespace tavlo
