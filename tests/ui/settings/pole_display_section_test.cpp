/*
 * Checks the pole display section of the settings page against a pseudo-terminal that takes the
 * place of the serial port. The fixture installs a driver subclass whose port list and connect
 * result the tests control, while other calls go to the real driver. Settings and the port list
 * are prepared first, then the section is opened, its controls are used, and the bytes that
 * arrived at the terminal are read back. This ties what is stored, what is shown and what is sent
 * together.
 */
#include "settings_page_fixture.h"

#include "devices/serial_pty.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/pole_display.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/hint_text.h"
#include "tavlo/ui/settings/pole_display_section.h"
#include "tavlo/ui/settings/serial_pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tavlo::test {

namespace {

// The real driver with the port list the test gives, and a connect the test can hold open.
class ListedPole : public PoleDisplay {
public:
    // Answers with a finished future, so the list is available without a device search, and counts
    // the calls so that a refresh can be proved.
    QFuture<QList<PoleDevice>> devices() override
    {
        ++lookups;
        return QtFuture::makeReadyFuture(listed);
    }
    // With hold set, the returned future stays unfinished until answer() is called, which keeps
    // the section in its connecting state for as long as the test needs. Otherwise the real driver
    // connects.
    QFuture<bool> connect() override
    {
        if (!hold)
            return PoleDisplay::connect();
        held = std::make_shared<QPromise<bool>>();
        held->start();
        return held->future();
    }
    // Ends the held connect with the given result. It needs a connect made while hold was set,
    // because held is null before that, and it may be called once per connect.
    void answer(bool ok)
    {
        held->addResult(ok);
        held->finish();
    }

    // Filled before the section opens, because that is when the first lookup happens.
    QList<PoleDevice> listed;
    bool hold = false;
    std::shared_ptr<QPromise<bool>> held;
    int lookups = 0;
};

class PoleDisplaySectionTest : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        auto driver = std::make_unique<ListedPole>();
        // Ownership moves to the device set, and the plain pointer stays usable for as long as
        // that set keeps this driver.
        pole = driver.get();
        scope->devices().setPole(std::move(driver));
        // One port whose id and label are both the terminal's path, so tests can look it up by
        // either.
        pole->listed = { { pty.path(), pty.path() } };
    }

    // Opens the page itself, so a test has to make its settings before calling this if the section
    // should start from them.
    PoleDisplaySettings* section()
    {
        open(LockLevel::admin);
        unfold(QStringLiteral("poleDisplay"));
        auto* s = find<PoleDisplaySettings>("section.poleDisplay");
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Looks for the value in the item data first and then among the labels, so a test can pass
    // 19200 as well as a name such as CD5220. Setting the index does not emit activated, which Qt
    // sends for a user's choice, so it is emitted by hand, even when the index was already
    // current.
    static void pick(QComboBox* box, const QVariant& data)
    {
        int at = box->findData(data);
        if (at < 0)
            at = box->findText(data.toString());
        ASSERT_GE(at, 0) << data.toString().toStdString();
        box->setCurrentIndex(at);
        emit box->activated(at);
    }

    // What the display received from one press of Test text.
    QByteArray tested(PoleDisplaySettings* s)
    {
        tap(s->testButton());
        // Waits for the end of the run and for the button to come back, so that the next press is
        // not lost on a disabled button.
        EXPECT_TRUE(spinUntil([&] { return !s->_busy && s->testButton()->isEnabled(); }));
        // Bytes may still be queued in the driver when the button returns. They are flushed first,
        // or the drain could miss the end of the frame and leave it for the next call.
        await(pole->flushed());
        return pty.drain();
    }

    // The bytes 1B 40 are ESC @, the initialise command in ESC/POS. An empty frame counts as no
    // reset.
    static bool resets(const QByteArray& frame) { return frame.startsWith("\x1b\x40"); }

    SerialPty pty;
    ListedPole* pole = nullptr;
};

// An unplugged display must not lose its setting, so the stored port is added to the ports the
// driver reports.
TEST_F(PoleDisplaySectionTest, AStoredPortThatIsNotPluggedInStaysListedAndSelected)
{
    settings->setPolePort(QStringLiteral("/dev/ttyUSB7"));
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    QComboBox* box = s->portPicker()->box();
    // One reported port plus the stored one makes 2, with the stored one last.
    ASSERT_TRUE(spinUntil([&] { return box->count() == 2; }));
    EXPECT_EQ(box->itemText(0), pty.path());
    EXPECT_EQ(box->itemText(1), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(box->currentText(), QStringLiteral("/dev/ttyUSB7"));
    // The hint may not have been created at all, hence the null check.
    EXPECT_FALSE(s->noDevicesHint() && s->noDevicesHint()->isVisible());
    EXPECT_TRUE(s->connectButton()->isEnabled());
    // Two entries with the same port, which is also the stored one, collapse into a single choice.
    EXPECT_EQ(PoleDisplaySettings::portChoices({ { QStringLiteral("COM3"), QStringLiteral("COM3") },
                                                   { QStringLiteral("COM3"), QStringLiteral("COM3 again") } },
                  QStringLiteral("COM3")),
        QStringList { QStringLiteral("COM3") });

    // Refresh asks the driver again.
    const int before = pole->lookups;
    // The count is compared straight after the tap, so the lookup has to start at once and not on
    // a later event.
    tap(s->portPicker()->refreshButton());
    EXPECT_EQ(pole->lookups, before + 1);
}

// With neither a stored nor a reported port there is nothing to select, so the buttons that need a
// port stay off.
TEST_F(PoleDisplaySectionTest, WithNoPortAtAllTheChoiceIsEmptyAndNothingCanBeTried)
{
    pole->listed.clear();
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->noDevicesHint() && s->noDevicesHint()->isVisible(); }));
    EXPECT_EQ(s->portPicker()->box()->count(), 0);
    EXPECT_EQ(s->noDevicesHint()->text(), QStringLiteral("No device found: plug it in, then refresh"));
    EXPECT_TRUE(s->noDevicesHint()->hasToggle()) << "the catalogue explains it";
    for (QPushButton* b : { s->connectButton(), s->testButton(), s->clearButton() })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(s->panel()->isVisible());
}

// The numeric display has no use for a width or an idle text, so those fields leave the page.
// Choosing CD5220 again has to bring them back and hide the hint.
TEST_F(PoleDisplaySectionTest, TheLedSetHidesTheWidthAndIdleTextAndShowsItsHint)
{
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->colsBox()->isVisible());
    EXPECT_TRUE(s->idleField()->isVisible());
    pick(s->protocolBox(), QStringLiteral("LED 8-digit (numbers)"));
    EXPECT_EQ(settings->poleProtocol(), 3);
    EXPECT_FALSE(s->colsBox()->isVisible());
    EXPECT_FALSE(s->idleField()->isVisible());
    // Checked for null once the LED set is chosen, as the test does not rely on the hint before
    // then.
    ASSERT_NE(s->ledHint(), nullptr);
    EXPECT_TRUE(s->ledHint()->isVisible());
    EXPECT_EQ(s->ledHint()->text(), QStringLiteral("8-digit LED: numbers only"));
    pick(s->protocolBox(), QStringLiteral("CD5220"));
    EXPECT_EQ(settings->poleProtocol(), 1);
    EXPECT_TRUE(s->colsBox()->isVisible());
    EXPECT_FALSE(s->ledHint()->isVisible());
}

// A reset belongs to the first frame after a change of connection or command set. Sending it with
// each frame would clear the display again and again, so every change is followed by two presses.
TEST_F(PoleDisplaySectionTest, APortSpeedOrSetChangeResetsTheDisplayAndAWidthChangeDoesNot)
{
    ASSERT_TRUE(pty.ok());
    settings->setPolePort(pty.path());
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->testButton()->isEnabled(); }));
    EXPECT_TRUE(resets(tested(s))) << "the first frame resets";
    EXPECT_FALSE(resets(tested(s)));

    pick(s->colsBox(), 16);
    EXPECT_EQ(settings->poleCols(), 16);
    const QByteArray narrow = tested(s);
    EXPECT_FALSE(resets(narrow)) << "a width change sends no reset";
    // A frame is two lines of 16 characters with 4 further bytes for each, 40 in all, which also
    // leaves no room for a reset.
    EXPECT_EQ(narrow.size(), 4 + 16 + 4 + 16);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes are stored as functions and run one by one in the loop, each on the state the
    // one before it left. The last picks the port that is already set, so choosing it is enough
    // for a reset even though the value stays the same.
    const std::vector<Case> cases {
        { "speed", [&] { pick(s->baudBox(), 19200); } },
        { "command set", [&] { pick(s->protocolBox(), QStringLiteral("Epson ESC/POS (DM-D)")); } },
        { "port", [&] { pick(s->portPicker()->box(), pty.path()); } },
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(resets(tested(s))) << c.what;
        // The second press shows that the reset was sent once and is not repeated.
        EXPECT_FALSE(resets(tested(s))) << c.what;
    }
    EXPECT_EQ(settings->poleBaud(), 19200);
    EXPECT_EQ(settings->polePort(), pty.path());

    // The panel: the lines padded to the width, no error.
    ASSERT_TRUE(s->panel()->isVisible());
    const QStringList shown = s->panelLines()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].size(), 16);
    EXPECT_EQ(shown[1].size(), 16);
    // Padding does not cut a longer text, so together with the size check this shows that the line
    // fits in 16 columns.
    EXPECT_EQ(shown[0], pole->line1().leftJustified(16));
    EXPECT_FALSE(s->panelError()->isVisible());
}

// Holds the connect open to see the section in the middle of it, a state that a fast answer would
// hide.
TEST_F(PoleDisplaySectionTest, WhileConnectRunsNothingElseCanBePressed)
{
    settings->setPolePort(pty.path());
    // Set before the tap, or the connect would go to the real driver.
    pole->hold = true;
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->connectButton()->isEnabled(); }));
    tap(s->connectButton());
    // No wait stands between the tap and this check, so the connect has to start during the tap.
    ASSERT_TRUE(pole->held);
    for (QWidget* w : std::initializer_list<QWidget*> {
             s->connectButton(), s->testButton(), s->clearButton(), s->portPicker()->refreshButton() })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A tap on the disabled Test text sends nothing.
    clickAt(s->testButton());
    // Time for stray bytes to arrive, because an empty terminal right after the click would prove
    // nothing.
    spinFor(50);
    EXPECT_TRUE(pty.drain().isEmpty());
    // The held answer opens no port, so the message and the enabled buttons follow from the
    // reported result.
    pole->answer(true);
    ASSERT_TRUE(spinUntil([&] { return s->testButton()->isEnabled(); }));
    EXPECT_EQ(snack(), QStringLiteral("Connected"));
}

// Uses a path without a device, so the driver's own errors are shown and not made-up ones.
TEST_F(PoleDisplaySectionTest, AFailedWriteOrConnectShowsTheErrorUnderTheLines)
{
    settings->setPolePort(QStringLiteral("/dev/tavlo-no-such-port"));
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    tap(s->connectButton());
    // The run has to be over and the error recorded, since the checks below compare the page with
    // the driver's text.
    ASSERT_TRUE(spinUntil([&] { return !s->_busy && !pole->lastError().isEmpty(); }));
    EXPECT_EQ(snack(), pole->lastError()) << "the connect's failure in the snack bar";
    ASSERT_TRUE(s->panel()->isVisible());
    EXPECT_TRUE(s->panelError()->isVisible());
    EXPECT_EQ(s->panelError()->text(), pole->lastError());

    // Called for the press and the wait. The returned bytes are ignored, as the stored port is not
    // the terminal.
    tested(s);
    EXPECT_FALSE(pole->line1().isEmpty());
    // No width was chosen, so the line is padded to 20 columns. It appears although the write
    // failed, so the panel shows what was meant to be sent.
    EXPECT_EQ(s->panelLines()->text().split(QLatin1Char('\n')).value(0), pole->line1().leftJustified(20));
    EXPECT_TRUE(s->panelError()->isVisible()) << "the write failed as well";
}

// The settings are read right after the tap and the typing, without a wait, so there is no save
// step in between.
TEST_F(PoleDisplaySectionTest, TheSwitchAndTheIdleTextStoreAtOnce)
{
    PoleDisplaySettings* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->enabledSwitch()->isChecked());
    tap(s->enabledSwitch());
    EXPECT_TRUE(settings->poleEnabled());
    tap(s->idleField());
    FakeUiHost::type(s->idleField(), QStringLiteral("HELLO"));
    EXPECT_EQ(settings->poleIdleText(), QStringLiteral("HELLO"));
    // The idle text goes to the display from left to right, so the field keeps that direction.
    EXPECT_EQ(s->idleField()->layoutDirection(), Qt::LeftToRight);
}

} // namespace

} // namespace tavlo::test
