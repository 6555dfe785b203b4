/*
 * Drives the device check page as a person would, from the first automatic check to device tests,
 * questions, passwords, the scanner box, the report and the log export. The fixture puts the page
 * under a navigator and supplies what it talks to: a probe with settable answers, a fake drawer
 * and printer, and the far end of the customer display's channel. A test normally prepares
 * settings and probe, opens the page, taps an action, answers the dialog and then compares the
 * row, the log and what HwWatch remembers. Settings and ports must be in place before opening,
 * because the page starts checking by itself.
 */
#include "tavlo/ui/hardware/hardware_check_page.h"

#include "devices/device_fakes.h"
#include "devices/serial_pty.h"
#include "support/screen_input.h"
#include "tavlo/core/format.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_check.h"
#include "tavlo/devices/hw_notice.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/hw_text.h"
#include "tavlo/devices/hw_watch.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/hardware/hw_device_card.h"
#include "tavlo/ui/hardware/hw_issue_line.h"
#include "tavlo/ui/hardware/hw_state_chip.h"
#include "tavlo/ui/routes/hardware_routes.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/navigator.h"
#include "ui/page_fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <map>
#include <mutex>

namespace tavlo::test {

namespace {

// The machine's probe with the test's ports, monitors and spooler answers: pseudo-terminals are
// listed while their node exists; a printer the test names answers as the test says, any other
// is asked of the real spooler (the CUPS test scheduler).
class HwPageProbe : public RealHwProbe {
public:
    // Built with a promise so that the whole list is one result. Given a QList,
    // QtFuture::makeReadyFuture makes a future of its elements, one result per screen, which is
    // another type.
    QFuture<QList<DisplayScreen>> screens() const override
    {
        QPromise<QList<DisplayScreen>> promise;
        promise.start();
        promise.addResult(monitors);
        promise.finish();
        return promise.future();
    }
    QFuture<std::optional<WinPrinterInfo>> printer(const QString& name) const override
    {
        // Three answers are possible: a name mapped to an info is that printer, a name mapped to
        // nullopt is reported as not there, and a name missing from the map goes to the real
        // probe. Testing the iterator rather than the value keeps the last two apart.
        const auto it = printers.find(name);
        if (it != printers.end())
            return QtFuture::makeReadyFuture(it->second);
        return RealHwProbe::printer(name);
    }
    QFuture<QString> defaultPrinter() const override { return QtFuture::makeReadyFuture(QString()); }

    void list(const QStringList& paths)
    {
        // Setting and reading the paths take the same lock, so a listing made on another thread
        // sees either the old list or the new one, not a half-replaced one.
        std::lock_guard lock(_mutex);
        _ports = paths;
    }

    QList<DisplayScreen> monitors;
    std::map<QString, std::optional<WinPrinterInfo>> printers;

protected:
    QStringList listPorts() const override
    {
        std::lock_guard lock(_mutex);
        QStringList out;
        for (const QString& path : _ports) {
            if (QFile::exists(path))
                out.append(path);
        }
        return out;
    }

private:
    // Mutable because listPorts is const and still has to lock it.
    mutable std::mutex _mutex;
    QStringList _ports;
};

// Takes every job and says it printed.
class HwTakingPrinter : public PrintService {
public:
    QFuture<bool> printDirect(const QByteArray& pdf, const QString& url, const QString&, const QString&,
        const PdfPageFormat&) override
    {
        // The url is what identifies the printer in the tests, so jobs can be compared with the
        // names put into the settings. A job sent through the dialog is recorded as "dialog"
        // instead, which keeps the two ways of printing apart.
        jobs.append(url);
        pdfs.append(pdf);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> printWithDialog(const QByteArray&, const QString&, const PdfPageFormat&) override
    {
        jobs.append(QStringLiteral("dialog"));
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> sharePdf(const QByteArray&, const QString&) override
    {
        return QtFuture::makeReadyFuture(false);
    }

    QStringList jobs;
    QList<QByteArray> pdfs;
};

// Stands in for the save dialog. Without a value in `answer` the choice counts as cancelled, which
// is the state a new object starts in; `suggested` keeps the file name the page offered.
class HwAnsweredSave : public TableSaveDialogs {
public:
    QFuture<std::optional<QString>> chooseSavePath(
        const QString&, const QString& name, const QString&) override
    {
        suggested = name;
        return QtFuture::makeReadyFuture(answer);
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }

    std::optional<QString> answer;
    QString suggested;
};

// A local printer with no state set beyond name, port and attribute; the page shows such a printer
// as reachable.
WinPrinterInfo hwIdlePrinter(const QString& name)
{
    WinPrinterInfo info;
    info.name = name;
    info.port = QStringLiteral("USB001");
    info.attributes = WinPrinterInfo::attributeLocal;
    return info;
}

// The id serves as the name too. With the customer display enabled, a primary and a second monitor
// make its row reachable, while a primary alone gives the issue "screenOne".
DisplayScreen hwMonitor(const QString& id, bool primary)
{
    DisplayScreen s;
    s.id = id;
    s.name = id;
    s.width = 1920;
    s.height = 1080;
    s.primary = primary;
    return s;
}

// A signature holds the issue's code and its arguments, as in "testFailed(detail=no port)", so
// comparing these lists checks both, along with the order of the issues.
QStringList hwPageSigs(const HwResult& result)
{
    QStringList out;
    for (const HwIssue& issue : result.issues)
        out.append(issue.sig());
    return out;
}

// The page under a navigator on screen, over a real temporary database, with the test's probe,
// the fake drawer, and a customer display whose runner end the test plays.
class HardwareCheckPageTest : public PageTest {
protected:
    // The base fixture comes first, as it provides the scope and root used below. The port cache
    // is cleared and the probe replaced before any page exists, so the first check already sees
    // this test's ports and not those of an earlier test.
    void SetUp() override
    {
        PageTest::SetUp();
        RealHwProbe::resetPortCache();
        _override = std::make_unique<HwProbeOverride>(probe);
        // The channel has two ends: the first goes to the CustDisplay, the second stays here and
        // answers as the window's runner would.
        auto ends = MessageChannel::pair(CustDisplay::channelName());
        _runnerEnd = ends.second;
        // The handler runs for each call the display makes and reads windowOpens at that moment,
        // so a test can change the reply to "open" halfway through.
        _runnerEnd->setHandler([this](const QString& method, const QVariant&) -> ChannelReply {
            runnerCalls.append(method);
            if (method == QStringLiteral("open"))
                return ChannelReply::of(windowOpens);
            if (method == QStringLiteral("post"))
                return ChannelReply::of(true);
            return ChannelReply::of();
        });
        scope->devices().setCustDisplay(std::make_unique<CustDisplay>(ends.first));
        auto drawer = std::make_unique<FakeCashDrawer>(scope->devices());
        // The plain pointer is taken before the move, since the devices own the drawer afterwards.
        // It is for reading kicks and setting fails, and must not be deleted here.
        this->drawer = drawer.get();
        scope->devices().setDrawer(std::move(drawer));
        nav = new Navigator(new QWidget, root());
        nav->resize(root()->size());
        nav->show();
        // Qt gives keyboard focus to widgets of the active window, which the scanner box needs for
        // its hasFocus check.
        root()->activateWindow();
        // The opener is set on the class, not on a page, so it outlives each page. It captures the
        // fixture, which is why TearDown has to clear it.
        HardwareCheckPage::setQueueOpener([this](const QString& printer) {
            queues.append(printer);
            return QtFuture::makeReadyFuture();
        });
    }
    void TearDown() override
    {
        // Undone in reverse of the set-up: the hooks that outlive a page go first, then the
        // navigator and with it a page still under it, while the probe and the database are there
        // for its destructor. The probe override and the cached ports follow, and the base fixture
        // goes last.
        HardwareCheckPage::setQueueOpener({});
        HardwareCheckPage::setBuildSource({});
        delete nav;
        nav = nullptr;
        _override.reset();
        RealHwProbe::resetPortCache();
        PageTest::TearDown();
    }

    // The page pushed and shown; `settled`: its first Check all has finished.
    HardwareCheckPage* open(LockLevel level, bool settled = true)
    {
        // The navigator is the parent, so the page goes with it unless a test deletes the page
        // first. Such a test sets `page` to null as well.
        page = new HardwareCheckPage(level, nav);
        // Print service and clock are handed over before the push, because showing the page starts
        // Check all.
        page->setPrintService(printer);
        // The page's time is a fixed start plus the fake timers' time, so timers.advance(250) also
        // moves the page's clock by 250 ms. Measured durations are therefore exact, whatever the
        // speed of the machine.
        page->setClock([this] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0)).addMSecs(timers.now); });
        nav->push(page);
        if (settled) {
            EXPECT_TRUE(checked());
        }
        return page;
    }
    // Waits for Check all to start and end.
    bool checked()
    {
        // The load count is needed beside _running, which is also false before the first check has
        // begun. The second wait covers the rows themselves, since a row can still be in the
        // checking state when the run as a whole is looked at. Each wait has its own limit of 60
        // seconds.
        return spinUntil([&] { return page->loads() > 0 && !page->_running; }, 60000)
            && spinUntil(
                [&] {
                    for (HwDevice d : page->_devices) {
                        if (page->_result(d).state == HwState::checking)
                            return false;
                    }
                    return true;
                },
                60000);
    }
    // The only terminal found is `path`, and the drawer (or the pole) is set to it.
    void useSerialDrawer(const QString& path)
    {
        // The port list is replaced, not extended, so the given path is the one port the probe can
        // offer. Call this before open, or the first check runs on the old settings.
        probe.list({ path });
        settings->setDrawerMode(QStringLiteral("serial"));
        settings->setDrawerPort(path);
    }
    void usePole(const QString& path)
    {
        probe.list({ path });
        settings->setPoleEnabled(true);
        settings->setPolePort(path);
    }
    void checkAllAgain()
    {
        // Without this the check could answer from the ports cached by the run before and miss one
        // that has come or gone.
        RealHwProbe::resetPortCache();
        tap(page->checkAllButton());
        // The tap has to have started a run by now. The load count is already above zero from the
        // first check, so checked() could otherwise return at once with the old results.
        ASSERT_TRUE(page->_running);
        ASSERT_TRUE(checked());
    }

    // A person's tap on the control, the list scrolled to it first.
    void tap(QWidget* w)
    {
        // A failed ASSERT in a void helper like this one leaves the helper, not the test, which
        // then runs on with the failure recorded.
        ASSERT_NE(w, nullptr);
        // Scrolling is repeated on every turn of the wait, because rows can change height while
        // results come in and push the control out of view again. On a timeout the message names
        // the control and what covers it.
        ASSERT_TRUE(spinUntil([&] {
            page->list()->ensureWidgetVisible(w, 8, 60);
            return w->isVisible() && w->isEnabled() && reachable(w);
        })) << w->objectName().toStdString()
            << " " << coveredBy(w).toStdString();
        ASSERT_TRUE(clickAt(w)) << w->objectName().toStdString();
    }
    QPushButton* action(HwDevice device, HwAction action) const
    {
        // Buttons are found by object name, built as "hw-", the device, a dash and the action. A
        // row that does not offer the action gives null, which tap reports as a failure.
        return page->findChild<QPushButton*>(
            QStringLiteral("hw-") + hwDeviceName(device) + QLatin1Char('-') + hwActionName(action));
    }
    // The question dialog once it shows.
    QDialog* question()
    {
        // Stays null or hidden until the dialog is up. After a timeout the last value found is
        // returned, so callers check it for null before use.
        QDialog* d = nullptr;
        spinUntil([&] {
            d = dialog(QStringLiteral("hwAsk"));
            return d && d->isVisible();
        });
        return d;
    }
    void answer(bool yes)
    {
        // Waits for the question, clicks the button and then waits until the dialog is gone, so
        // that the next question() cannot pick up this one.
        QDialog* d = question();
        ASSERT_NE(d, nullptr);
        auto* button
            = d->findChild<QPushButton*>(yes ? QStringLiteral("hwAskYes") : QStringLiteral("hwAskNo"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(clickAt(button));
        ASSERT_TRUE(spinUntil([&] { return d == nullptr || !d->isVisible(); }));
    }
    bool idle(HwDevice device)
    {
        // A device is in _busy from the tap until its action has ended, question included. The tap
        // marks it at once, so waiting here right after a tap does not pass too early.
        return spinUntil([&] { return !page->_busy.count(device); }, 60000);
    }
    // The password dialog of the lock, answered with `text` (none: cancelled).
    void password(const std::optional<QString>& text)
    {
        // The login password and the admin password use a dialog of the same name, so two calls in
        // a row answer the two in turn.
        QDialog* ask = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            ask = dialog(QStringLiteral("lockPasswordDialog"));
            return ask && ask->isVisible();
        }));
        // No value stands for the person closing the dialog; a text is typed and confirmed with
        // Return, even when it is wrong.
        if (!text) {
            ask->reject();
            return;
        }
        auto* field = ask->findChild<QLineEdit*>(QStringLiteral("lockPassword"));
        ASSERT_NE(field, nullptr);
        FakeUiHost::type(field, *text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    int openDialogs(const QString& key) const
    {
        // Counts the dialogs of that name still on screen. Entries that are null or hidden are
        // passed over, so an answered question does not count.
        int n = 0;
        for (const auto& d : host.dialogs) {
            if (d && d->objectName() == key && d->isVisible())
                ++n;
        }
        return n;
    }
    QStringList hwLog()
    {
        QStringList out;
        for (const QString& line : log().split(QLatin1Char('\n'))) {
            // The tag with its two spaces is 6 characters long, hence the offset. What is left is
            // the bare message, so contains() on the returned list asks for a whole message and
            // not for a part of one.
            const qsizetype at = line.indexOf(QStringLiteral(" [hw] "));
            if (at >= 0)
                out.append(line.mid(at + 6));
        }
        return out;
    }

    // Declared before _override, which refers to it, so that the probe is destroyed after the
    // override even if TearDown did not get to reset it.
    HwPageProbe probe;
    // Shared with the page, so the recorded jobs can still be read here after the page is gone.
    std::shared_ptr<HwTakingPrinter> printer = std::make_shared<HwTakingPrinter>();
    // Owned by the devices; valid while they keep this drawer.
    FakeCashDrawer* drawer = nullptr;
    Navigator* nav = nullptr;
    HardwareCheckPage* page = nullptr;
    QStringList queues;
    QStringList runnerCalls;
    // The reply to the display's "open" call; false plays a window that cannot be shown.
    bool windowOpens = true;

private:
    std::unique_ptr<HwProbeOverride> _override;
    std::shared_ptr<MessageChannel> _runnerEnd;
};

// A pole port that does not exist gives one certain failure, whatever hardware the machine has.
// The rows are looked at before, during and after the automatic check.
TEST_F(HardwareCheckPageTest, OpeningShowsEveryRowCheckingThenChecksAllByItselfAndTellsTheWatcher)
{
    settings->setPoleEnabled(true);
    settings->setPolePort(QStringLiteral("/dev/tavlo-no-such-port"));
    // Not settled: waiting for the check here would skip the waiting state examined next.
    open(LockLevel::admin, false);

    // Before the first frame: every row is waiting, the scanner has not been tried.
    const std::vector<HwDevice> order { HwDevice::receiptPrinter, HwDevice::a4Printer, HwDevice::custDisplay,
        HwDevice::pole, HwDevice::scale, HwDevice::drawer, HwDevice::scanner, HwDevice::backupFolder };
    ASSERT_EQ(page->_devices, order);
    for (HwDevice d : order) {
        const HwResult& r = page->_result(d);
        ASSERT_NE(page->card(d), nullptr);
        EXPECT_EQ(page->card(d)->objectName(), QStringLiteral("hw-") + hwDeviceName(d));
        EXPECT_NE(page->findChild<HwStateChip*>(QStringLiteral("hwState-") + hwDeviceName(d)), nullptr);
        // The scanner cannot be checked without a person scanning, so it starts as untested and
        // keeps that state through Check all.
        if (d == HwDevice::scanner) {
            EXPECT_EQ(r.state, HwState::untested);
            EXPECT_EQ(hwPageSigs(r), QStringList { QStringLiteral("scanIdle") });
            EXPECT_TRUE(r.actions.empty());
        } else {
            EXPECT_EQ(r.state, HwState::checking) << hwDeviceName(d).toStdString();
            EXPECT_TRUE(r.issues.isEmpty());
            EXPECT_TRUE(r.setting.isEmpty());
        }
    }
    EXPECT_EQ(page->findChild<QScrollArea*>(QStringLiteral("hwList")), page->list());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Device check"));

    // Check all starts by itself once the page is on screen.
    ASSERT_TRUE(spinUntil([&] { return page->_running; }));
    EXPECT_FALSE(page->checkAllButton()->isEnabled());
    EXPECT_TRUE(page->progress()->isVisible());
    ASSERT_TRUE(checked());
    EXPECT_TRUE(page->checkAllButton()->isEnabled());
    EXPECT_FALSE(page->progress()->isVisible());
    EXPECT_EQ(page->_result(HwDevice::scanner).state, HwState::untested) << "the scanner is left out";
    // The named port is not there, so this row must fail. The rest of the test is about how that
    // failure is shown and passed on.
    EXPECT_EQ(page->_result(HwDevice::pole).state, HwState::fail);
    // The failure shown here is the watcher's too: it will not announce it again.
    const std::optional<QString> remembered = HwWatch::instance().remembered(HwDevice::pole);
    // Fatal, since the next line reads the value.
    ASSERT_TRUE(remembered.has_value());
    EXPECT_EQ(*remembered, HwNotice(HwDevice::pole, page->_result(HwDevice::pole).issues.first()).sig());
    EXPECT_TRUE(hwLog().contains(QStringLiteral("check all (") + HardwareCheckPage::_platformName() + ")"));
    // The card shows the state's text and the issue's sentence.
    HwDeviceCard* card = page->card(HwDevice::pole);
    EXPECT_EQ(card->chip()->text(), HwText::state(scope->l(), HwState::fail));
    // value(0) gives an empty string when the card has no issue text, so a missing sentence fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(card->issueTexts().value(0),
        HwText::issue(scope->l(), HwDevice::pole, page->_result(HwDevice::pole).issues.first()));
    // The hint line unfolds its long explanation under a tap on its toggle.
    auto* line = page->findChild<HwIssueLine*>(QStringLiteral("hwIssue-pole-0"));
    ASSERT_NE(line, nullptr);
    const QString full
        = HwText::issue(scope->l(), HwDevice::pole, page->_result(HwDevice::pole).issues.first(), true);
    // A toggle is offered exactly when the long explanation differs from the short one; an issue
    // without more to say has none.
    EXPECT_EQ(line->hasToggle(), full != line->text());
    if (line->hasToggle()) {
        tap(line->toggleButton());
        EXPECT_TRUE(line->longLabel()->isVisible());
        EXPECT_EQ(line->longLabel()->text(), full);
    }
    EXPECT_EQ(page->summaryLabel()->text(), page->_summary());
    // The pole is the one row expected to fail here, so the count is 1.
    EXPECT_TRUE(page->summaryLabel()->text().contains(QStringLiteral("not working 1")));
}

// Runs against a real print queue named by two environment variables, the printer and the folder
// its output lands in, and is skipped when either is unset. It follows a person's "yes" through a
// second check that agrees and a third that does not.
TEST_F(HardwareCheckPageTest, AReachablePrinterTestedAndSeenStaysOkUntilACheckFailsIt)
{
    const QString raw = qEnvironmentVariable("TAVLO_TEST_PRINTER");
    const QString out = qEnvironmentVariable("TAVLO_TEST_PRINTER_OUT");
    if (raw.isEmpty() || out.isEmpty())
        GTEST_SKIP() << "no CUPS test scheduler: scripts/test-printers.sh sets it up";
    settings->setReceiptPrinter(raw, raw);
    settings->setShopName(QStringLiteral("Corner Shop"));
    open(LockLevel::admin);
    // The printer on the real spooler: there, and nothing known of its paper.
    ASSERT_EQ(page->_result(HwDevice::receiptPrinter).state, HwState::reachable)
        << page->_result(HwDevice::receiptPrinter).text().toStdString();
    page->setPrintService(nullptr); // the program's own print path to the queue
    // Files from earlier runs may lie in the folder, so the wait below looks for a growing count
    // and not for a file being there.
    const QStringList before = QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files);

    tap(action(HwDevice::receiptPrinter, HwAction::test));
    EXPECT_TRUE(page->_busy.count(HwDevice::receiptPrinter));
    EXPECT_FALSE(action(HwDevice::receiptPrinter, HwAction::test)->isEnabled()) << "off while it runs";
    QDialog* ask = question();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(
        ask->findChild<QLabel*>(QStringLiteral("hwAskText"))->text(), "Did the test slip print in full?");
    // Waited for while the question is still open: the slip reaches the queue whether or not
    // anyone has answered.
    ASSERT_TRUE(spinUntil(
        [&] { return QDir(out).entryList({ QStringLiteral("*.pdf") }, QDir::Files).size() > before.size(); },
        60000))
        << "the test slip reached the queue";
    answer(true);
    ASSERT_TRUE(idle(HwDevice::receiptPrinter));
    // _result holds what the check found and stays at reachable, while _shown also takes the
    // person's confirmation into account and turns that into ok.
    EXPECT_EQ(page->_shown(HwDevice::receiptPrinter), HwState::ok);
    EXPECT_TRUE(page->card(HwDevice::receiptPrinter)->confirmedRow()->isVisible());
    EXPECT_TRUE(hwLog().contains(QStringLiteral("receiptPrinter: test seen")));

    // Found reachable again: the person's yes still stands.
    checkAllAgain();
    EXPECT_EQ(page->_result(HwDevice::receiptPrinter).state, HwState::reachable);
    EXPECT_EQ(page->_shown(HwDevice::receiptPrinter), HwState::ok);
    EXPECT_TRUE(page->card(HwDevice::receiptPrinter)->confirmedRow()->isVisible());

    // Found failing: the confirmation goes.
    probe.printers[raw] = std::nullopt;
    checkAllAgain();
    EXPECT_EQ(page->_shown(HwDevice::receiptPrinter), HwState::fail);
    EXPECT_FALSE(page->_confirmed.count(HwDevice::receiptPrinter));
    EXPECT_FALSE(page->card(HwDevice::receiptPrinter)->confirmedRow()->isVisible());
}

// Goes through the three ways a question can end, in turn: closed, no and yes. Each one starts
// with its own pulse, so the fake drawer counts 3 kicks at the end.
TEST_F(HardwareCheckPageTest, NoThenYesOnAWorkingDrawerAndAClosedQuestionChangesNothing)
{
    SerialPty port;
    ASSERT_TRUE(port.ok());
    useSerialDrawer(port.path());
    open(LockLevel::admin);
    ASSERT_EQ(page->_result(HwDevice::drawer).state, HwState::reachable)
        << page->_result(HwDevice::drawer).text().toStdString();

    // Closed without an answer: nothing changes and nothing is logged.
    tap(action(HwDevice::drawer, HwAction::test));
    QDialog* ask = question();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("hwAskText"))->text(), "Did the drawer open?");
    EXPECT_EQ(drawer->kicks, 1);
    // Rejecting the dialog is neither yes nor no. The row stays reachable, and the log gets no
    // line about a test.
    ask->reject();
    ASSERT_TRUE(idle(HwDevice::drawer));
    EXPECT_EQ(page->_result(HwDevice::drawer).state, HwState::reachable);
    EXPECT_TRUE(page->_confirmed.empty());
    EXPECT_FALSE(hwLog().join('\n').contains(QStringLiteral("drawer: test")));

    tap(action(HwDevice::drawer, HwAction::test));
    answer(false);
    ASSERT_TRUE(idle(HwDevice::drawer));
    EXPECT_EQ(page->_result(HwDevice::drawer).state, HwState::fail);
    // The "no" is added behind the issues the check had found, so it is looked for at the end of
    // the list, while the watcher is told about the first issue.
    EXPECT_EQ(hwPageSigs(page->_result(HwDevice::drawer)).last(), QStringLiteral("testNotSeen"));
    EXPECT_EQ(HwWatch::instance().remembered(HwDevice::drawer),
        std::optional<QString>(
            HwNotice(HwDevice::drawer, page->_result(HwDevice::drawer).issues.first()).sig()));
    EXPECT_TRUE(hwLog().contains(QStringLiteral("drawer: test NOT seen")));
    EXPECT_TRUE(page->summaryLabel()->text().contains(QStringLiteral("not working 1")));

    tap(action(HwDevice::drawer, HwAction::test));
    answer(true);
    ASSERT_TRUE(idle(HwDevice::drawer));
    EXPECT_EQ(drawer->kicks, 3);
    EXPECT_EQ(page->_shown(HwDevice::drawer), HwState::ok);
    // A later "yes" takes the earlier "no" back, both in the row and in what the watcher
    // remembers.
    EXPECT_FALSE(hwPageSigs(page->_result(HwDevice::drawer)).contains(QStringLiteral("testNotSeen")));
    EXPECT_TRUE(page->_confirmed.count(HwDevice::drawer));
    EXPECT_EQ(HwWatch::instance().remembered(HwDevice::drawer), std::nullopt) << "the watcher knows it works";
    EXPECT_TRUE(page->card(HwDevice::drawer)->confirmedRow()->isVisible());
}

TEST_F(HardwareCheckPageTest, APulseThatFailsIsAFailedTestWithItsText)
{
    SerialPty port;
    ASSERT_TRUE(port.ok());
    useSerialDrawer(port.path());
    open(LockLevel::admin);
    // Set after opening, so the check finds the drawer reachable and the failure comes from the
    // test itself.
    drawer->fails = true;
    tap(action(HwDevice::drawer, HwAction::test));
    ASSERT_TRUE(idle(HwDevice::drawer));
    EXPECT_EQ(openDialogs(QStringLiteral("hwAsk")), 0) << "no question after a failed pulse";
    EXPECT_EQ(page->_result(HwDevice::drawer).state, HwState::fail);
    const QStringList found = hwPageSigs(page->_result(HwDevice::drawer));
    // The text from the drawer is carried in the issue's detail argument. The count that follows
    // makes sure the failure is listed once and not doubled.
    EXPECT_EQ(found.last(), QStringLiteral("testFailed(detail=no port)"));
    EXPECT_EQ(found.filter(QStringLiteral("testFailed")).size(), 1);
    EXPECT_TRUE(hwLog().contains(QStringLiteral("drawer: test failed: no port")));
    EXPECT_TRUE(snack().isEmpty()) << "the row says it; no snack besides";
}

// One locked section covers both printers. The page opens at login level, and the first right
// password raises it to admin for as long as the page lives.
TEST_F(HardwareCheckPageTest, ALockedPrinterAsksForTheAdminPasswordOnceForThePage)
{
    settings->setAdmin(QStringLiteral("boss1"));
    settings->setLockedSections({ QStringLiteral("winPrinters") });
    settings->setReceiptPrinter(QStringLiteral("Roll"), QStringLiteral("Roll"));
    settings->setA4Printer(QStringLiteral("Office"), QStringLiteral("Office"));
    probe.printers[QStringLiteral("Roll")] = hwIdlePrinter(QStringLiteral("Roll"));
    probe.printers[QStringLiteral("Office")] = hwIdlePrinter(QStringLiteral("Office"));
    open(LockLevel::login);
    EXPECT_EQ(page->level(), LockLevel::login);
    ASSERT_EQ(page->_result(HwDevice::receiptPrinter).state, HwState::reachable);

    // A wrong password, then a cancelled one: nothing runs.
    tap(action(HwDevice::receiptPrinter, HwAction::test));
    password(QStringLiteral("nope"));
    ASSERT_TRUE(spinUntil([&] { return host.snacks.contains(QStringLiteral("Wrong password")); }));
    tap(action(HwDevice::receiptPrinter, HwAction::test));
    password(std::nullopt);
    // There is no event to wait for when nothing should happen, so the event loop gets 50 ms in
    // which a wrongly started print or question could show up.
    spinFor(50);
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_EQ(openDialogs(QStringLiteral("hwAsk")), 0);
    EXPECT_EQ(page->_level, LockLevel::login);

    // The right one: the test runs, and the page is open for every device from now on.
    tap(action(HwDevice::receiptPrinter, HwAction::test));
    password(QStringLiteral("boss1"));
    answer(true);
    ASSERT_TRUE(idle(HwDevice::receiptPrinter));
    EXPECT_EQ(printer->jobs, QStringList { QStringLiteral("Roll") });
    EXPECT_EQ(page->_level, LockLevel::admin);
    // Counts every dialog so far. One more after the second test can only be its question, which
    // rules out a password dialog that was opened and closed in between.
    const int asked = int(host.dialogs.size());
    tap(action(HwDevice::a4Printer, HwAction::test));
    answer(true);
    ASSERT_TRUE(idle(HwDevice::a4Printer));
    EXPECT_EQ(printer->jobs, (QStringList { QStringLiteral("Roll"), QStringLiteral("Office") }));
    EXPECT_EQ(int(host.dialogs.size()), asked + 1) << "only the question, no password";
    EXPECT_EQ(page->_shown(HwDevice::a4Printer), HwState::ok);

    // The queue window is neither guarded nor opened without a printer.
    tap(action(HwDevice::receiptPrinter, HwAction::openQueue));
    EXPECT_EQ(queues, QStringList { QStringLiteral("Roll") });
    settings->setReceiptPrinter(QString(), QString());
    // Called directly rather than through the button: with no printer set the call must leave the
    // list of opened queues as it was, with the one "Roll".
    page->_openQueue(HwDevice::receiptPrinter);
    EXPECT_EQ(queues, QStringList { QStringLiteral("Roll") });
}

TEST_F(HardwareCheckPageTest, OpenedAtAdminLevelNoActionAsks)
{
    settings->setAdmin(QStringLiteral("boss1"));
    // Both sections are locked and an admin password exists, so the level given to open is what
    // keeps the password dialog away.
    settings->setLockedSections({ QStringLiteral("winPrinters"), QStringLiteral("cashDrawer") });
    settings->setReceiptPrinter(QStringLiteral("Roll"), QStringLiteral("Roll"));
    probe.printers[QStringLiteral("Roll")] = hwIdlePrinter(QStringLiteral("Roll"));
    open(LockLevel::admin);
    tap(action(HwDevice::receiptPrinter, HwAction::test));
    answer(true);
    ASSERT_TRUE(idle(HwDevice::receiptPrinter));
    EXPECT_EQ(openDialogs(QStringLiteral("lockPasswordDialog")), 0);
    EXPECT_EQ(printer->jobs.size(), 1);
}

// The customer display is played from two sides: the probe's monitors decide what the check finds,
// and windowOpens decides whether the test can show its window.
TEST_F(HardwareCheckPageTest, TheCustomerDisplayShowsTheSampleCartOrIsCheckedAgainWhenItCannotOpen)
{
    settings->setCustDispEnabled(true);
    probe.monitors = { hwMonitor(QStringLiteral("DP-1"), true), hwMonitor(QStringLiteral("HDMI-1"), false) };
    open(LockLevel::admin);
    ASSERT_EQ(page->_result(HwDevice::custDisplay).state, HwState::reachable)
        << page->_result(HwDevice::custDisplay).text().toStdString();

    // It opens: the sample cart shows while the question is asked, and goes before the answer counts.
    tap(action(HwDevice::custDisplay, HwAction::test));
    QDialog* ask = question();
    ASSERT_NE(ask, nullptr);
    // The sample cart has three lines and sits in the shared CustDisplay, so it has to be taken
    // away again once the question is answered.
    EXPECT_EQ(CustDisplay::instance().cart().lines.size(), 3);
    answer(true);
    ASSERT_TRUE(idle(HwDevice::custDisplay));
    EXPECT_TRUE(CustDisplay::instance().cart().lines.empty());
    EXPECT_EQ(page->_shown(HwDevice::custDisplay), HwState::ok);

    // It does not open: no question; the row is checked again and says why.
    windowOpens = false;
    CustDisplay::instance().hide();
    probe.monitors = { hwMonitor(QStringLiteral("DP-1"), true) };
    const int asked = int(host.dialogs.size());
    tap(action(HwDevice::custDisplay, HwAction::test));
    ASSERT_TRUE(idle(HwDevice::custDisplay));
    // The device can be free again while its new check is still running, so the state is waited
    // for separately.
    ASSERT_TRUE(spinUntil([&] { return page->_result(HwDevice::custDisplay).state != HwState::checking; }));
    EXPECT_EQ(int(host.dialogs.size()), asked);
    EXPECT_EQ(page->_result(HwDevice::custDisplay).state, HwState::fail);
    EXPECT_EQ(hwPageSigs(page->_result(HwDevice::custDisplay)), QStringList { QStringLiteral("screenOne") });
    EXPECT_FALSE(page->_confirmed.count(HwDevice::custDisplay));
}

TEST_F(HardwareCheckPageTest, ClosingThePageDuringTheQuestionTakesTheSampleCartDown)
{
    settings->setCustDispEnabled(true);
    probe.monitors = { hwMonitor(QStringLiteral("DP-1"), true), hwMonitor(QStringLiteral("HDMI-1"), false) };
    open(LockLevel::admin);
    tap(action(HwDevice::custDisplay, HwAction::test));
    ASSERT_NE(question(), nullptr);
    ASSERT_EQ(CustDisplay::instance().cart().lines.size(), 3);
    // Deleted with the question still open, as when someone leaves the page. The cart lives in the
    // CustDisplay and not in the page, so it would stay on the customer's screen if the page's end
    // did not clear it.
    delete page;
    // The page is gone; a null pointer keeps the fixture's helpers from being handed a dead one.
    page = nullptr;
    EXPECT_TRUE(CustDisplay::instance().cart().lines.empty()) << "the customer never keeps the sample";
}

TEST_F(HardwareCheckPageTest, APolePortThatFailsDuringTheTestFailsItWithThePortsText)
{
    SerialPty port;
    ASSERT_TRUE(port.ok());
    usePole(port.path());
    open(LockLevel::admin);
    ASSERT_EQ(page->_result(HwDevice::pole).state, HwState::reachable)
        << page->_result(HwDevice::pole).text().toStdString();
    EXPECT_EQ(page->_question(HwDevice::pole), QStringLiteral("See TAVLO TEST on the pole display?"));
    // The wording follows the protocol: protocol 3 asks for a number on the LED, protocol 0 for a
    // text. It is set back before the test so that the pulse runs as it was checked.
    settings->setPoleProtocol(3);
    EXPECT_EQ(page->_question(HwDevice::pole), QStringLiteral("Do you see 12345.67 on the LED?"));
    settings->setPoleProtocol(0);

    // Pulled out after the check found it reachable, so the failure has to come from writing the
    // test text. No question follows, because there is nothing to have seen.
    port.vanish();
    tap(action(HwDevice::pole, HwAction::test));
    ASSERT_TRUE(idle(HwDevice::pole));
    EXPECT_EQ(openDialogs(QStringLiteral("hwAsk")), 0);
    const HwResult& r = page->_result(HwDevice::pole);
    EXPECT_EQ(r.state, HwState::fail);
    ASSERT_FALSE(r.issues.isEmpty());
    EXPECT_EQ(r.issues.last().code(), QStringLiteral("testFailed"));
    EXPECT_EQ(hwPageSigs(r).filter(QStringLiteral("testFailed")).size(), 1);
    EXPECT_FALSE(PoleDisplay::instance().lastError().isEmpty());
    // The issue must carry the pole's own last error. It is compared with the live value, since
    // the system's wording differs between machines; the check above makes sure that it is not
    // empty.
    EXPECT_EQ(r.issues.last().arg(QStringLiteral("detail")), PoleDisplay::instance().lastError());
    EXPECT_TRUE(
        hwLog().contains(QStringLiteral("pole: test failed: ") + PoleDisplay::instance().lastError()));
}

TEST_F(HardwareCheckPageTest, APoleFoundByTheFinderIsConfirmedEvenWhenItsRecheckFails)
{
    SerialPty port;
    ASSERT_TRUE(port.ok());
    usePole(port.path());
    open(LockLevel::admin);
    int finds = 0;
    // The finder replaces the search dialog and reports whether a pole was found. It captures
    // locals of this test by reference and is replaced below by one that captures nothing.
    page->setFinder([&](QWidget*) {
        ++finds;
        port.vanish(); // found and saved, then unplugged before the re-check
        return QtFuture::makeReadyFuture(true);
    });
    tap(action(HwDevice::pole, HwAction::findPole));
    ASSERT_TRUE(idle(HwDevice::pole));
    EXPECT_EQ(finds, 1);
    // Finding a pole means that a person has seen it light up, so this counts as a confirmation
    // and outweighs the failed check: _shown is ok although the port is gone.
    EXPECT_TRUE(page->_confirmed.count(HwDevice::pole));
    EXPECT_EQ(page->_shown(HwDevice::pole), HwState::ok);
    EXPECT_TRUE(hwLog().contains(QStringLiteral("pole: test seen")));

    // Not found: checked again, nothing confirmed.
    page->_confirmed.clear();
    page->setFinder([](QWidget*) { return QtFuture::makeReadyFuture(false); });
    page->_findPole();
    ASSERT_TRUE(idle(HwDevice::pole));
    EXPECT_EQ(page->_shown(HwDevice::pole), HwState::fail);
    EXPECT_TRUE(page->_confirmed.empty());
}

TEST_F(HardwareCheckPageTest, TheScannerBoxEndsSlowTypingAfterItsPauseEnterAtOnceAndIgnoresBlanks)
{
    open(LockLevel::admin);
    QLineEdit* box = page->scanBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight);
    box->setFocus();

    // Typed by hand: one key every 250 ms; the input ends 700 ms after the last key.
    for (const QChar c : QStringLiteral("4006")) {
        // Each key is followed by 250 ms, less than the 700 ms pause, and every new key starts the
        // pause again. The four keys therefore stay one input.
        FakeUiHost::type(box, QString(c));
        timers.advance(250);
    }
    EXPECT_EQ(box->text(), QStringLiteral("4006"));
    EXPECT_EQ(page->_result(HwDevice::scanner).state, HwState::untested);
    // The keys came at 0, 250, 500 and 750 ms, and the clock now stands at 1000. Another 450 makes
    // 1450, exactly 700 after the last key, and the input ends.
    timers.advance(450);
    // The duration runs from the first key to the last, 750 ms, without the closing pause. The
    // expected state comes from the same HwCheck::scan, so this test is about what the page passes
    // to it.
    const HwResult slow = HwCheck::scan(QStringLiteral("4006"), false, 750);
    EXPECT_EQ(page->_result(HwDevice::scanner).state, slow.state);
    EXPECT_EQ(hwPageSigs(page->_result(HwDevice::scanner)), hwPageSigs(slow));
    EXPECT_TRUE(box->text().isEmpty());
    // The time of the first key must be forgotten, or the next scan would be measured from this
    // one and look slow.
    EXPECT_FALSE(page->_scanFirst.has_value());
    EXPECT_TRUE(hwLog().contains(
        QStringLiteral("scanner: \"4006\" 4 chars in 750 ms, enter false -> ") + hwStateName(slow.state)));

    // A scanner: all at once, then Enter.
    FakeUiHost::type(box, QStringLiteral("5901234123457"));
    QTest::keyClick(box, Qt::Key_Return);
    // The fake clock does not move between these keys, so the duration is 0.
    const HwResult fast = HwCheck::scan(QStringLiteral("5901234123457"), true, 0);
    EXPECT_EQ(page->_result(HwDevice::scanner).state, fast.state);
    EXPECT_EQ(hwPageSigs(page->_result(HwDevice::scanner)), hwPageSigs(fast));
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(timers.pending(), 0) << "Enter ended the pending pause";

    // Only blanks: nothing happens, the box keeps them.
    const int logged = int(hwLog().size());
    FakeUiHost::type(box, QStringLiteral("   "));
    timers.advance(700);
    EXPECT_EQ(box->text(), QStringLiteral("   "));
    EXPECT_EQ(page->_result(HwDevice::scanner).state, fast.state);
    EXPECT_EQ(int(hwLog().size()), logged);
}

TEST_F(HardwareCheckPageTest, ClosingThePageWhileTypingDropsThePendingEndOfInput)
{
    open(LockLevel::admin);
    QLineEdit* box = page->scanBox();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    FakeUiHost::type(box, QStringLiteral("12"));
    // Makes sure that an end of input really is pending; without it the check after the deletion
    // would prove nothing.
    ASSERT_TRUE(page->_scanTimer.has_value());
    const int logged = int(hwLog().size());
    delete page;
    page = nullptr;
    EXPECT_EQ(timers.pending(), 0);
    // Lets the full pause go by after the page is gone. A timer left behind would run now, into a
    // deleted page, or add a line to the log.
    timers.advance(HardwareCheckPage::scanEndMs);
    EXPECT_EQ(int(hwLog().size()), logged);
}

TEST_F(HardwareCheckPageTest, TheReportHeaderNamesTheShopThePlatformAndTheVersion)
{
    open(LockLevel::admin);
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 5));
    const L& l = scope->l();
    const QString stamp = Fmt::dateTime(at);
    // The first line holds the product, the title and the time, the second the shop, the platform
    // and the version. Without a shop name the second line starts with the platform, with no
    // separator left over.
    EXPECT_EQ(HardwareCheckPage::_reportHeader(
                  l, QStringLiteral("Corner Shop"), at, "linux", "Debian 12", "1.0 (77)"),
        "QUV Tavlo · Device check · " + stamp + "\nCorner Shop · linux Debian 12 · 1.0 (77)");
    EXPECT_EQ(HardwareCheckPage::_reportHeader(l, QString(), at, "windows", "10.0", "1.0"),
        "QUV Tavlo · Device check · " + stamp + "\nwindows 10.0 · 1.0");
    EXPECT_EQ(HardwareCheckPage::_versionText(QStringLiteral("412")), QStringLiteral("1.0 (412)"));
    // A missing build number and an empty one are treated alike: the version stands without
    // brackets.
    EXPECT_EQ(HardwareCheckPage::_versionText(std::nullopt), QStringLiteral("1.0"));
    EXPECT_EQ(HardwareCheckPage::_versionText(QString()), QStringLiteral("1.0"));

    // Copied with an unreadable build number and no shop name.
    HardwareCheckPage::setBuildSource(
        []() -> std::optional<QString> { throw std::runtime_error("no info"); });
    tap(page->copyButton());
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("QUV Tavlo · Device check · ")));
    EXPECT_EQ(lines[1],
        HardwareCheckPage::_platformName() + " " + HardwareCheckPage::_osVersion()
            + QStringLiteral(" · 1.0"));
    // The report is built again from the page's own rows, in the order of its devices. The two
    // header lines are taken from the copied text, so the comparison is about what stands below
    // them.
    QList<HwResult> rows;
    for (HwDevice d : page->_devices)
        rows.append(page->_result(d));
    EXPECT_EQ(copied, HwText::report(l, rows, page->_confirmed, lines[0] + "\n" + lines[1]));
    EXPECT_EQ(snack(), QStringLiteral("Copied: paste it into WhatsApp or a message"));
    EXPECT_TRUE(log().contains(QStringLiteral("[hw] report copied: QUV Tavlo")));

    settings->setShopName(QStringLiteral("Corner Shop"));
    HardwareCheckPage::setBuildSource([] { return std::optional<QString>(QStringLiteral("88")); });
    page->_copyReport();
    // value(1) gives an empty string for a missing line, so a short report fails the check and
    // does not crash it.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().split('\n').value(1).startsWith("Corner Shop · "));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().split('\n').value(1).endsWith(" · 1.0 (88)"));
}

TEST_F(HardwareCheckPageTest, ExportLogSavesTheLogWhereChosenAndSaysSavedOnceTheDialogReturned)
{
    open(LockLevel::admin);
    // Starts without an answer, so the first export is a cancelled one.
    auto dialogs = std::make_shared<HwAnsweredSave>();
    page->setSaveDialogs(dialogs);
    tap(page->exportButton());
    // As the settings page: the message follows the dialog's return, also when it was cancelled.
    ASSERT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Log saved"); }));
    EXPECT_TRUE(dialogs->suggested.startsWith(QStringLiteral("tavlo-diag-")));
    EXPECT_TRUE(dialogs->suggested.endsWith(QStringLiteral(".txt")));
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.txt") }).isEmpty())
        << "cancelled: nothing written";

    // The first message gone, so that only the second save can say it (on a slow machine the
    // first one may also have timed out before the file is there).
    snackBar->hide();
    dialogs->answer = QDir(dir.path()).filePath(QStringLiteral("saved-log.txt"));
    tap(page->exportButton());
    ASSERT_TRUE(spinUntil([&] { return snack() == QStringLiteral("Log saved"); }));
    ASSERT_TRUE(QFileInfo::exists(*dialogs->answer));
    QFile saved(*dialogs->answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The page ran Check all when it opened, so its line must be in the log that was saved.
    EXPECT_TRUE(saved.readAll().contains("check all ("));
}

TEST_F(HardwareCheckPageTest, TheErrorBarsNoticeOpensThePageThroughTheEntryCheck)
{
    // The error bar knows neither navigator nor page; it gets them as hooks. The call to
    // openDeviceCheck is one of them, so the notice and the direct calls below go through the same
    // password checks.
    ErrorReport::Hooks hooks;
    hooks.navigator = nav;
    hooks.host = &host;
    hooks.texts = scope->texts();
    hooks.openDeviceCheck = [](const ControlContext& ctx) { openDeviceCheck(ctx); };
    ErrorReport::setHooks(hooks);
    // Plays a tap on the notice: raise it, take the newest problem, dismiss it and run its action.
    // The problem is copied out of the list first, since it is used after the dismissal. A failed
    // ASSERT here leaves this lambda and not the test.
    const auto act = [&] {
        ErrorReport::notice(QStringLiteral("pole:portMissing"), {}, {}, {});
        const auto problems = ErrorReport::problems();
        ASSERT_FALSE(problems.isEmpty());
        const std::optional<ControlContext> ctx = ErrorReport::rootContext(scope->texts().get());
        ASSERT_TRUE(ctx.has_value());
        const ProblemPtr problem = problems.last();
        ErrorReport::dismiss(problem);
        problem->action(*ctx);
    };
    // Null when the top of the navigator is some other widget, so the same call serves to wait for
    // the page and for its going.
    const auto shownPage = [&] { return qobject_cast<HardwareCheckPage*>(nav->top()); };

    // No passwords: the page at admin level.
    act();
    ASSERT_TRUE(spinUntil([&] { return shownPage() != nullptr; }));
    EXPECT_EQ(shownPage()->level(), LockLevel::admin);
    nav->pop();
    ASSERT_TRUE(spinUntil([&] { return shownPage() == nullptr; }));

    // A login password and the section locked: the login password, then the admin password.
    settings->setPassword(QStringLiteral("1234"));
    settings->setAdmin(QStringLiteral("boss1"));
    settings->setLockedSections({ QStringLiteral("hardwareCheck") });
    const QFuture<void> closed = openDeviceCheck(*ErrorReport::rootContext(scope->texts().get()));
    // The order matters, as both dialogs share one name: login first, then admin.
    password(QStringLiteral("1234"));
    password(QStringLiteral("boss1"));
    ASSERT_TRUE(spinUntil([&] { return shownPage() != nullptr; }));
    EXPECT_EQ(shownPage()->level(), LockLevel::admin);
    // The future stands for the whole visit, not for the opening, so it is still pending while the
    // page shows.
    EXPECT_FALSE(closed.isFinished());
    nav->pop();
    ASSERT_TRUE(spinUntil([&] {
        // Objects released with deleteLater go when a deferred-delete event is handled, which a
        // nested wait may not do. Sending these events here lets the closed page really go, and
        // its future finish.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed.isFinished();
    })) << "done when the page closes";

    // Refused admin password, or a cancelled entry: no page.
    const QFuture<void> refused = openDeviceCheck(*ErrorReport::rootContext(scope->texts().get()));
    password(QStringLiteral("1234"));
    password(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return refused.isFinished(); }));
    EXPECT_EQ(shownPage(), nullptr);
    const QFuture<void> cancelled = openDeviceCheck(*ErrorReport::rootContext(scope->texts().get()));
    password(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return cancelled.isFinished(); }));
    EXPECT_EQ(shownPage(), nullptr);
}

TEST_F(HardwareCheckPageTest, ACheckOneFinishingAfterTheCloseStillReachesTheWatcher)
{
    settings->setPoleEnabled(true);
    settings->setPolePort(QStringLiteral("/dev/tavlo-no-such-port"));
    open(LockLevel::admin);
    // Opening already ran a check that told the watcher about the missing port. Forgetting it
    // means that a value found later can only come from the single check started below.
    HwWatch::instance().recovered(HwDevice::pole);
    ASSERT_FALSE(HwWatch::instance().remembered(HwDevice::pole).has_value());
    page->_checkOne(HwDevice::pole);
    // Deleted straight after the start, before the event loop has run again. The result must reach
    // the watcher without going through the page.
    delete page;
    page = nullptr;
    EXPECT_TRUE(spinUntil([&] { return HwWatch::instance().remembered(HwDevice::pole).has_value(); }, 60000));
}

} // namespace

} // namespace tavlo::test
