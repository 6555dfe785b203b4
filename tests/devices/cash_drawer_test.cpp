#include "tavlo/devices/cash_drawer.h"

#include "devices/serial_pty.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/devices/win_raw_printer.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace tavlo {
namespace {

using test::await;

// Settings of their own, a device set as a scope has it (the pulses go out on its worker) and a
// diagnostics log whose drawer lines the cases read.
class CashDrawerTest : public ::testing::Test {
protected:
    CashDrawerTest()
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
    }
    ~CashDrawerTest() override { Diag::close(); }

    QStringList drawerLines() { return test::diagLines(_logDir.path(), QStringLiteral("drawer")); }

    // The error text of a kick that must fail.
    QString kickFailure()
    {
        try {
            await(CashDrawer::kick(*settings));
        } catch (const AppError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    DeviceSet devices;
};

TEST(CashDrawerPulseTest, PinOneSelectsConnectorPinFiveEverythingElsePinTwo)
{
    const struct {
        int pin;
        int m;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { -1, 0 }, { 5, 0 }, { 257, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(CashDrawer::pulse(c.pin), test::bytesOf({ 27, 112, c.m, 25, 250 })) << c.pin;
}

TEST_F(CashDrawerTest, NoDrawerDoesNothing)
{
    await(CashDrawer::kick(*settings));
    settings->setDrawerMode(QStringLiteral("none"));
    await(CashDrawer::kick(*settings));
    EXPECT_TRUE(drawerLines().isEmpty());
}

TEST_F(CashDrawerTest, SerialPulseArrivesForEachPin)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(pty.path());
    settings->setDrawerBaud(19200);
    // The log names the stored pin, not the byte sent.
    const struct {
        int stored;
        int m;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 2, 0 } };
    QStringList expected;
    for (const auto& c : cases) {
        settings->set(Settings::drawerPinKey(), c.stored);
        await(CashDrawer::kick(*settings));
        EXPECT_EQ(pty.receive(5), test::bytesOf({ 27, 112, c.m, 25, 250 })) << c.stored;
        expected << QStringLiteral("pulse pin %1 via %2 @19200 ok").arg(c.stored).arg(pty.path());
    }
    EXPECT_EQ(drawerLines(), expected);
}

TEST_F(CashDrawerTest, SerialFailuresAreLoggedAndPassedOn)
{
    settings->setDrawerMode(QStringLiteral("serial"));
    EXPECT_EQ(kickFailure(), "no port");

    settings->setDrawerPort(QStringLiteral("/dev/tavlo-no-such-port"));
    try {
        await(CashDrawer::kick(*settings));
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "missing") << "the serial error keeps its type across the worker";
    }

    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setDrawerPort(pty.path());
    WinSerial held = WinSerial::open(pty.path(), 9600);
    const QString busy = kickFailure();
    EXPECT_EQ(busy, pty.path() + ": cannot open (in use by another program)");
    held.close();

    EXPECT_EQ(drawerLines(),
        QStringList({ "FAILED mode serial: no port",
            "FAILED mode serial: /dev/tavlo-no-such-port: cannot open (not on this PC)",
            "FAILED mode serial: " + busy }));
}

// The drawer's port goes away between two sales: the next pulse fails as a missing port, logged.
TEST_F(CashDrawerTest, APortThatVanishedFailsAsMissing)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(pty.path());
    await(CashDrawer::kick(*settings));
    EXPECT_EQ(pty.receive(5), CashDrawer::pulse(0));
    const QString path = pty.path();
    pty.vanish();
    try {
        await(CashDrawer::kick(*settings));
        ADD_FAILURE() << "no error";
    } catch (const WinSerialException& e) {
        EXPECT_EQ(e.kind(), "missing");
        EXPECT_EQ(e.message(), path + ": cannot open (not on this PC)");
    }
    EXPECT_EQ(drawerLines().last(), "FAILED mode serial: " + path + ": cannot open (not on this PC)");
}

// After the scope's devices stopped, a pulse is refused at once and logged, never left hanging.
TEST_F(CashDrawerTest, APulseAfterTheStopFails)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setDrawerMode(QStringLiteral("serial"));
    settings->setDrawerPort(pty.path());
    devices.stop();
    EXPECT_THROW(await(CashDrawer::kick(*settings), 1000), DeviceStoppedError);
    EXPECT_EQ(drawerLines(), QStringList({ "FAILED mode serial: devices: the device worker has stopped" }));
    EXPECT_TRUE(pty.drain().isEmpty());
}

TEST_F(CashDrawerTest, PrinterModeWithoutAnyPrinterFails)
{
    if (!WinRawPrinter::defaultPrinter().isEmpty())
        GTEST_SKIP() << "this machine has a default printer";
    settings->setDrawerMode(QStringLiteral("printer"));
    EXPECT_EQ(kickFailure(), "no printer");
    EXPECT_EQ(drawerLines(), QStringList({ "FAILED mode printer: no printer" }));
}

// RAW jobs on the CUPS queue that scripts/test-printers.sh sets up; its backend stores every job
// unchanged as "<job id>.pdf" in TAVLO_TEST_PRINTER_OUT.
class CashDrawerQueueTest : public CashDrawerTest {
protected:
    void SetUp() override
    {
        queue = qEnvironmentVariable("TAVLO_TEST_PRINTER");
        outDir = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
        if (queue.isEmpty() || outDir.isEmpty())
            GTEST_SKIP() << "no CUPS test queue: run under scripts/test-printers.sh";
        before = jobFiles();
    }

    QSet<QString> jobFiles() const
    {
        const QStringList names = QDir(outDir).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }

    // Waits for a job file, new since the case began, that holds exactly `bytes`. Other test
    // binaries may print to the same queue meanwhile.
    bool jobArrived(const QByteArray& bytes)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (jobHolds(bytes))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Whether a job file new since the case began holds exactly `bytes` now.
    bool jobHolds(const QByteArray& bytes) const
    {
        for (const QString& name : jobFiles() - before) {
            QFile file(QDir(outDir).filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
                return true;
        }
        return false;
    }

    QString queue;
    QString outDir;
    QSet<QString> before;
};

TEST_F(CashDrawerQueueTest, PulseIsARawJobOnTheReceiptPrinter)
{
    settings->setDrawerMode(QStringLiteral("printer"));
    settings->setDrawerPin(1);
    settings->set(Settings::receiptPrinterNameKey(), queue);
    await(CashDrawer::kick(*settings));
    EXPECT_TRUE(jobArrived(test::bytesOf({ 27, 112, 1, 25, 250 })));

    // Any mode but "none" and "serial" is the printer's.
    settings->setDrawerMode(QStringLiteral("usb"));
    settings->setDrawerPin(0);
    before = jobFiles();
    await(CashDrawer::kick(*settings));
    EXPECT_TRUE(jobArrived(test::bytesOf({ 27, 112, 0, 25, 250 })));

    EXPECT_EQ(drawerLines(),
        QStringList({ QStringLiteral("pulse pin 1 via printer \"%1\" ok").arg(queue),
            QStringLiteral("pulse pin 0 via printer \"%1\" ok").arg(queue) }));
}

TEST_F(CashDrawerQueueTest, ThePulseGoesToTheQueueOfAPrinterChosenByItsDescription)
{
    // The printer chooser stores the queue and the name it showed, which may be a description the
    // print system knows no printer by: the receipt printed, the drawer stayed shut.
    settings->setDrawerMode(QStringLiteral("printer"));
    settings->setDrawerPin(1);
    settings->set(Settings::receiptPrinterUrlKey(), queue);
    settings->set(Settings::receiptPrinterNameKey(), QStringLiteral("Counter roll printer"));
    await(CashDrawer::kick(*settings));
    EXPECT_TRUE(jobArrived(test::bytesOf({ 27, 112, 1, 25, 250 })));
    EXPECT_EQ(drawerLines(), QStringList({ QStringLiteral("pulse pin 1 via printer \"%1\" ok").arg(queue) }));
}

TEST_F(CashDrawerQueueTest, WithoutAReceiptPrinterTheDefaultGetsItAndTheLogSaysSo)
{
    // CUPS takes the user's default destination from LPDEST.
    const QByteArray saved = qgetenv("LPDEST");
    qputenv("LPDEST", queue.toUtf8());
    const QString chosen = WinRawPrinter::defaultPrinter();
    settings->setDrawerMode(QStringLiteral("printer"));
    await(CashDrawer::kick(*settings));
    if (saved.isNull())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", saved);

    EXPECT_EQ(chosen, queue);
    EXPECT_TRUE(jobArrived(test::bytesOf({ 27, 112, 0, 25, 250 })));
    EXPECT_EQ(drawerLines(),
        QStringList({ QStringLiteral("no receipt printer chosen: pulse goes to the default printer \"%1\"")
                          .arg(queue),
            QStringLiteral("pulse pin 0 via printer \"%1\" ok").arg(queue) }));
}

TEST_F(CashDrawerQueueTest, AnUnknownPrinterFailsAtOpening)
{
    settings->setDrawerMode(QStringLiteral("printer"));
    settings->set(Settings::receiptPrinterNameKey(), QStringLiteral("TavloNoSuchQueue"));
    EXPECT_EQ(kickFailure(), "OpenPrinter failed: TavloNoSuchQueue");
    EXPECT_EQ(drawerLines(), QStringList({ "FAILED mode printer: OpenPrinter failed: TavloNoSuchQueue" }));

    try {
        WinRawPrinter::write(QString(), "x");
        ADD_FAILURE() << "an empty name printed";
    } catch (const RawPrinterError& e) {
        EXPECT_EQ(e.message(), "OpenPrinter failed: ");
    }
    // Other test binaries print to the same queue meanwhile: only a job of these bytes counts.
    EXPECT_FALSE(jobHolds("x")) << "nothing reached the queue";
}

} // namespace
} // namespace tavlo
