/*
 * Runs the checks of the receipt printer, the A4 printer and the cash drawer against real CUPS
 * queues. Each test gets a queue of its own, changes its state with the CUPS command-line tools,
 * and reads the result through the fixture's check helper. Where a state is hard to bring about
 * with those tools, such as a spooler that hangs or a printer out of paper, the test replaces the
 * probe's answer instead. The drawer cases matter because a drawer opened through a printer shares
 * some of that printer's problems but not others.
 */
#include "tavlo/devices/hw_check.h"

#include "devices/hw_check_fixture.h"
#include "support/cups_tool.h"
#include "tavlo/services/cups_status.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <future>

namespace tavlo {
namespace {

using namespace std::chrono_literals;
using test::await;

// What a result offers whenever the queue was found, even if it is paused or did not answer in
// time. A queue that does not exist offers the test alone.
const std::set<HwAction> printerFound { HwAction::test, HwAction::openQueue };

// Queues of their own on the test scheduler of scripts/test-printers.sh, writing where its queues
// write; removed again at the end.
class HwPrinterCheckTest : public test::HwCheckFixture {
protected:
    void SetUp() override
    {
        server = qEnvironmentVariable("CUPS_SERVER");
        const QString outDir = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
        // All three variables are needed. The skip comes before any queue is made; TearDown still
        // runs after it and finds nothing to remove.
        if (qEnvironmentVariable("TAVLO_TEST_PRINTER").isEmpty() || outDir.isEmpty() || server.isEmpty())
            GTEST_SKIP() << "no CUPS test scheduler: scripts/test-printers.sh sets it up";
        uri = QStringLiteral("tavlo-out:") + outDir;
        queue = addQueue(QStringLiteral("a"));
    }
    void TearDown() override
    {
        for (const QString& q : made)
            tool(QStringLiteral("lpadmin"), { QStringLiteral("-x"), q }, true);
    }

    QString addQueue(const QString& suffix)
    {
        // The process id keeps runs that share a scheduler apart: process 4711 with suffix "a"
        // gets TavloHw4711a.
        const QString name
            = QStringLiteral("TavloHw%1%2").arg(QCoreApplication::applicationPid()).arg(suffix);
        // Noted before lpadmin runs, so that TearDown also tries to remove a queue whose creation
        // failed halfway.
        made.append(name);
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, before
        // it the option would ask for encryption.
        EXPECT_TRUE(tool(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), name, QStringLiteral("-v"), uri, QStringLiteral("-E") }));
        return name;
    }
    // Two jobs that wait in the queue until someone releases them.
    void holdTwoJobs(const QString& name)
    {
        const QString file = _jobDir.filePath(QStringLiteral("job.txt"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("held\n");
        // Closed before lp reads it, as the text may still sit in the buffer until then.
        out.close();
        // A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test
        // would then go on with fewer jobs.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(tool(QStringLiteral("lp"),
                { QStringLiteral("-d"), name, QStringLiteral("-H"), QStringLiteral("hold"), file }));
    }
    bool tool(const QString& program, QStringList arguments, bool quiet = false)
    {
        // Passes on the scheduler's address read in SetUp, so the command works on the scheduler
        // the queues were made on.
        return test::cupsTool(server, program, std::move(arguments), quiet);
    }

    QString server;
    QString uri;
    QString queue;
    QStringList made;
    QTemporaryDir _jobDir;
};

TEST_F(HwPrinterCheckTest, AReceiptPrinterWithoutIdentifierAsksEachTime)
{
    // The identifier alone decides. A leftover name without one does not count as a configured
    // printer, and does not show up as the setting either.
    settings->setReceiptPrinter(QString(), QStringLiteral("Old name"));
    const HwResult result = check(HwDevice::receiptPrinter);
    EXPECT_EQ(result.state, HwState::off);
    EXPECT_EQ(sigs(result), QStringList { QStringLiteral("askEachTime") });
    EXPECT_TRUE(result.setting.isEmpty());
    EXPECT_TRUE(result.actions.empty());
}

TEST_F(HwPrinterCheckTest, AQueueIsReadyPausedRejectingOrNotThere)
{
    // The identifier finds the queue, the name is what people see: the issue and the setting use
    // the name, the detail starts with the identifier.
    settings->setReceiptPrinter(queue, QStringLiteral("Counter printer"));
    HwResult ready = check(HwDevice::receiptPrinter);
    EXPECT_EQ(ready.state, HwState::reachable) << ready.text().toStdString();
    EXPECT_EQ(sigs(ready), QStringList { QStringLiteral("printerReady(name=Counter printer)") });
    EXPECT_EQ(ready.setting, "Counter printer");
    EXPECT_EQ(ready.actions, printerFound);
    EXPECT_TRUE(ready.detail.startsWith(queue + QStringLiteral(" port=tavlo-out:")))
        << ready.detail.toStdString();
    EXPECT_EQ(hwLines().last(), ready.text());

    // The A4 printer reads its own two settings; without a name its identifier is the label.
    settings->setA4Printer(queue, QString());
    ready = check(HwDevice::a4Printer, true);
    EXPECT_EQ(ready.device, HwDevice::a4Printer);
    EXPECT_EQ(sigs(ready), QStringList { QStringLiteral("printerReady(name=%1)").arg(queue) });
    EXPECT_EQ(ready.setting, queue);

    // Stops the queue from printing while it still accepts jobs, which shows as paused.
    ASSERT_TRUE(tool(QStringLiteral("cupsdisable"), { queue }));
    const HwResult paused = check(HwDevice::receiptPrinter);
    EXPECT_EQ(paused.state, HwState::fail);
    EXPECT_EQ(sigs(paused), QStringList { QStringLiteral("printerPaused") });
    EXPECT_EQ(paused.actions, printerFound);

    // Enabled again first, so that refusing new jobs is the only thing wrong and the result cannot
    // be the pause of the step before.
    ASSERT_TRUE(tool(QStringLiteral("cupsenable"), { queue }));
    ASSERT_TRUE(tool(QStringLiteral("cupsreject"), { queue }));
    EXPECT_EQ(sigs(check(HwDevice::receiptPrinter, true)), QStringList { QStringLiteral("printerOffline") });

    // No such queue exists. With an empty name the identifier takes its place in the issue and the
    // setting, and there is no queue to describe in the detail.
    settings->setReceiptPrinter(queue + QStringLiteral("Gone"), QString());
    const HwResult missing = check(HwDevice::receiptPrinter);
    EXPECT_EQ(missing.state, HwState::fail);
    EXPECT_EQ(sigs(missing), QStringList { QStringLiteral("printerMissing(name=%1Gone)").arg(queue) });
    EXPECT_EQ(missing.setting, queue + QStringLiteral("Gone"));
    EXPECT_EQ(missing.actions, std::set<HwAction> { HwAction::test });
    EXPECT_TRUE(missing.detail.isEmpty());
}

TEST_F(HwPrinterCheckTest, JobsWaitingLongerThan45SecondsLookStuck)
{
    holdTwoJobs(queue);
    settings->setReceiptPrinter(queue, QStringLiteral("Counter"));
    EXPECT_EQ(
        sigs(check(HwDevice::receiptPrinter)), QStringList { QStringLiteral("printerReady(name=Counter)") })
        << "held jobs that are young are not stuck";

    // Moves the probe's clock 50 seconds ahead instead of waiting. The jobs keep their times, so
    // both now look older than the 45-second limit and n is 2.
    probe.aheadMs = 50000;
    const HwResult stuck = check(HwDevice::receiptPrinter);
    EXPECT_EQ(stuck.state, HwState::warn);
    EXPECT_EQ(sigs(stuck), QStringList { QStringLiteral("printerStuck(n=2)") });
    EXPECT_TRUE(stuck.detail.endsWith(QStringLiteral("jobs=2"))) << stuck.detail.toStdString();

    ASSERT_TRUE(tool(QStringLiteral("cupsdisable"), { queue }));
    const HwResult both = check(HwDevice::receiptPrinter);
    EXPECT_EQ(both.state, HwState::fail);
    // Both problems are listed, the pause first, and the worse state wins: fail over the warn that
    // stuck jobs give by themselves.
    EXPECT_EQ(
        sigs(both), (QStringList { QStringLiteral("printerPaused"), QStringLiteral("printerStuck(n=2)") }));

    // The drawer's pulse does not wait behind them.
    settings->setDrawerMode(QStringLiteral("printer"));
    settings->setReceiptPrinter(queue, queue);
    // Only the pause is lifted. The two jobs are still held and the clock is still ahead, so the
    // printer's own check would go on calling them stuck.
    ASSERT_TRUE(tool(QStringLiteral("cupsenable"), { queue }));
    const HwResult drawer = check(HwDevice::drawer);
    EXPECT_EQ(drawer.state, HwState::reachable);
    EXPECT_EQ(sigs(drawer),
        (QStringList { QStringLiteral("drawerViaPrinter(name=%1)").arg(queue), QStringLiteral("eyeOnly") }));
}

TEST_F(HwPrinterCheckTest, ASpoolerThatDoesNotAnswerInTimeIsUnavailable)
{
    // Holds the spooler's answer back until the check is over. The lambdas keep their own copies
    // of the shared future, so a query still waiting does not depend on this function's variables.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    probe.onPrinter = [open](const QString& name) {
        return WinPrinters::query(
            name,
            [open](const QString&) -> std::optional<QVariantMap> {
                // Blocks far beyond the 1 ms limit below, so the query has to give up without an
                // answer. That differs from an answer without a printer, which would mean a
                // missing queue.
                open.wait();
                return std::nullopt;
            },
            1ms);
    };
    settings->setReceiptPrinter(queue, QStringLiteral("Counter"));
    const HwResult result = check(HwDevice::receiptPrinter);
    // Must come after the check: earlier, the answer could arrive in time; left out, the waiting
    // query would not be released here.
    gate->set_value();
    EXPECT_EQ(result.state, HwState::fail);
    EXPECT_EQ(sigs(result), QStringList { QStringLiteral("printerUnavailable") });
    EXPECT_EQ(result.actions, printerFound);
}

// The queue's state reasons say it is out of paper, as a receipt printer's backend reports it.
TEST_F(HwPrinterCheckTest, AnOutOfPaperPrinterFailsItsOwnCheckButStillOpensTheDrawer)
{
    // Takes the real answer of the queue and adds the paper-out bits to it, so a pause set later
    // with cupsdisable still shows through.
    probe.onPrinter = [](const QString& name) {
        std::optional<WinPrinterInfo> info = WinPrinters::querySync(name);
        if (info)
            info->status |= CupsStatus::printerBits(3, { QStringLiteral("media-empty-error") });
        return QtFuture::makeReadyFuture(info);
    };
    settings->setReceiptPrinter(queue, queue);
    const HwResult printer = check(HwDevice::receiptPrinter);
    EXPECT_EQ(printer.state, HwState::fail);
    EXPECT_EQ(sigs(printer), QStringList { QStringLiteral("printerPaperOut") });
    EXPECT_EQ(printer.actions, printerFound);

    settings->setDrawerMode(QStringLiteral("printer"));
    const HwResult drawer = check(HwDevice::drawer);
    // The same printer that just failed its own check is good enough here, since the drawer's
    // pulse needs no paper. The paper problem is not even listed.
    EXPECT_EQ(drawer.state, HwState::reachable);
    EXPECT_EQ(sigs(drawer),
        (QStringList { QStringLiteral("drawerViaPrinter(name=%1)").arg(queue), QStringLiteral("eyeOnly") }));
    EXPECT_EQ(drawer.setting, queue);
    // The queue was found, yet opening it is not offered for the drawer.
    EXPECT_EQ(drawer.actions, std::set<HwAction> { HwAction::test });

    // Any other problem of the printer keeps the drawer shut.
    ASSERT_TRUE(tool(QStringLiteral("cupsdisable"), { queue }));
    const HwResult paused = check(HwDevice::drawer);
    EXPECT_EQ(paused.state, HwState::fail);
    // Paper is still reported out at this point, but the pause is the only issue named.
    EXPECT_EQ(sigs(paused), QStringList { QStringLiteral("printerPaused") });
}

TEST_F(HwPrinterCheckTest, TheDrawerFallsBackOnTheDefaultPrinter)
{
    settings->setDrawerMode(QStringLiteral("printer"));
    // Without a receipt printer of its own, the drawer check has to ask for the default one.
    settings->setReceiptPrinter(QString(), QString());

    // The user's default printer, as every CUPS program sees it; for this process only.
    const QByteArray before = qgetenv("LPDEST");
    // The variable is changed for the whole process and so is put back right after the check,
    // which has finished by then, and before any expectation. An empty value before counts as not
    // set.
    qputenv("LPDEST", queue.toUtf8());
    const HwResult viaDefault = check(HwDevice::drawer);
    if (before.isEmpty())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", before);
    EXPECT_EQ(viaDefault.state, HwState::reachable) << viaDefault.text().toStdString();
    EXPECT_EQ(viaDefault.setting, queue);
    EXPECT_EQ(sigs(viaDefault),
        (QStringList { QStringLiteral("drawerViaPrinter(name=%1)").arg(queue), QStringLiteral("eyeOnly") }));

    // A value that holds an empty name, not an absent value: the test probe then answers with it
    // instead of asking the machine.
    probe.defaultName = QString();
    const HwResult none = check(HwDevice::drawer);
    EXPECT_EQ(none.state, HwState::fail);
    EXPECT_EQ(sigs(none), QStringList { QStringLiteral("noDefaultPrinter") });
    EXPECT_TRUE(none.setting.isEmpty());
    EXPECT_EQ(none.actions, std::set<HwAction> { HwAction::test });

    // A printer that is set but does not exist is reported as missing. Falling back on the default
    // would have given noDefaultPrinter here, as the empty default is still in place.
    settings->setReceiptPrinter(queue + QStringLiteral("X"), queue + QStringLiteral("X"));
    const HwResult missing = check(HwDevice::drawer);
    EXPECT_EQ(missing.state, HwState::fail);
    EXPECT_EQ(sigs(missing), QStringList { QStringLiteral("printerMissing(name=%1X)").arg(queue) });
}

} // namespace
} // namespace tavlo
