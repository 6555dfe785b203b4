// The device watcher in the running shell: its start check, 4 s after start, reaches the error bar.
#include "shell_fixture.h"

#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/ui/shell/bootstrap.h"
#include "tavlo/ui/shell/error_bar.h"
#include "tavlo/ui/shell/tavlo_app.h"

#include <QDir>
#include <QPushButton>

namespace tavlo::test {

namespace {

// The machine with one serial port and no printers.
class OnePortProbe : public RealHwProbe {
public:
    QFuture<std::optional<WinPrinterInfo>> printer(const QString&) const override
    {
        // An empty optional means that no such printer exists. The answer is ready at once and
        // does not depend on the machine that runs the test.
        return QtFuture::makeReadyFuture(std::optional<WinPrinterInfo>());
    }
    QFuture<QString> defaultPrinter() const override { return QtFuture::makeReadyFuture(QString()); }

protected:
    // Lists COM1 alone, so the COM7 set in the test is missing on every machine.
    QStringList listPorts() const override { return { QStringLiteral("COM1") }; }
};

class DeviceNoticeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The port cache is static and may still hold another test's list. It is cleared again in
        // TearDown() so that COM1 does not leak into later tests.
        RealHwProbe::resetPortCache();
    }
    void TearDown() override
    {
        // The shell goes first; the events it leaves behind then run while the probe and the base
        // fixture still exist.
        boot.reset();
        QCoreApplication::processEvents();
        RealHwProbe::resetPortCache();
        ShellTest::TearDown();
    }

    OnePortProbe probe;
    // Members are destroyed in reverse order, so the override ends before the probe it refers to.
    HwProbeOverride override { probe };
    std::unique_ptr<Bootstrap> boot;
};

TEST_F(DeviceNoticeTest, AFailingDeviceAtStartGivesOneNoticeInTheErrorBar)
{
    // The file must be in place before the Bootstrap is built, as the shell takes its settings
    // from it.
    QFile f(QDir(dir.path()).filePath(SafePrefsStore::defaultFileName()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"tavlo.locale":"en","tavlo.poleEnabled":true,"tavlo.polePort":"COM7"})");
    f.close();
    boot = std::make_unique<Bootstrap>(nullptr, &host);
    boot->resize(1000, 700);
    ASSERT_TRUE(spinUntil([&] { return boot->state() != Bootstrap::State::running; }));
    ASSERT_EQ(boot->state(), Bootstrap::State::done);
    boot->show();
    ErrorBarHost* bar = boot->app()->errorBar();
    ASSERT_NE(bar, nullptr);

    timers.advance(TavloApp::deviceCheckMs - 1);
    // Gives a check that started too early the time to show up.
    spinFor(50);
    EXPECT_TRUE(bar->cards().isEmpty()) << "no check before 4 s";
    timers.advance(1);
    ASSERT_TRUE(spinUntil([&] { return !bar->cards().isEmpty(); }));
    ASSERT_EQ(bar->cards().size(), 1);
    ProblemCard* card = bar->cards().first();
    EXPECT_EQ(
        card->sentence(), QStringLiteral("Pole display / LED is not working: port COM7 is not on this PC."));
    EXPECT_EQ(card->actionButton()->text(), QStringLiteral("Device check"));
    EXPECT_TRUE(log().contains(QStringLiteral("notice pole:portMissing(port=COM7,ports=COM1)")));

    // The same failure found again tells nothing new.
    ErrorReport::dismiss(card->problem());
    // The bar is empty after the dismissal, so a card could come only from this second check. The
    // spin waits for the check to end before the bar is looked at.
    HwWatch::instance().saleOpened(&boot->app()->settings());
    ASSERT_TRUE(spinUntil([&] { return !HwWatch::instance().busy(); }));
    spinFor(50);
    EXPECT_TRUE(bar->cards().isEmpty());
}

} // namespace

} // namespace tavlo::test
