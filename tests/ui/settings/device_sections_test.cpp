/*
 * Drives the shortcuts, touch keyboard, scale and cash drawer sections of the settings page with
 * taps and picks, and checks what they show, store and log. Where ports matter, a test stores its
 * settings, opens the page, puts in its own port listing and only then unfolds the section, so
 * that the listing asked is the test's. Work off the UI thread is followed by spinning the event
 * loop until the page is idle or the expected state appears. The live scale belongs to the device
 * set and outlives a page, so a test that acquires it also releases it.
 */
#include "settings_page_fixture.h"

#include "devices/fake_keyboard_host.h"
#include "devices/fake_scale.h"
#include "devices/serial_pty.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/device_worker.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/scale_labels/scale_settings_page.h"
#include "tavlo/ui/settings/cash_drawer_section.h"
#include "tavlo/ui/settings/scale_section.h"
#include "tavlo/ui/settings/serial_pickers.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/settings/shortcuts_section.h"
#include "tavlo/ui/settings/touch_keyboard_section.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tavlo::test {

namespace {

// The save dialog answered with the path the test gives, or cancelled without one.
class CaptureSaveDialogs : public TableSaveDialogs {
public:
    // Answers with a finished future, so no dialog opens. Each call notes the suggested name, so
    // an empty list afterwards proves that nobody was asked for a path.
    QFuture<std::optional<QString>> chooseSavePath(
        const QString&, const QString& suggested, const QString&) override
    {
        suggestedNames << suggested;
        return QtFuture::makeReadyFuture(answer);
    }
    QFuture<bool> confirmReplace(const QString&) override { return QtFuture::makeReadyFuture(true); }
    std::optional<QString> answer;
    QStringList suggestedNames;
};

// A port listing that answers only once the test lets it. It runs where the page runs its
// listing; one on the UI thread would hold the test up for good.
class HeldPorts {
public:
    explicit HeldPorts(QStringList names)
        : _state(std::make_shared<State>())
    {
        _state->names = std::move(names);
    }
    // A test that stops early must not leave the listing's thread waiting, so the end of this
    // object opens the gate as well.
    ~HeldPorts() { release(); }
    // A copy would share the state, and its destructor would open the gate for the original too.
    HeldPorts(const HeldPorts&) = delete;
    HeldPorts& operator=(const HeldPorts&) = delete;

    SettingsPage::PortLister lister() const
    {
        // The lister holds the state itself and not this object, so it stays valid when a page or
        // worker keeps it longer than the test keeps HeldPorts.
        return [state = _state] {
            std::unique_lock lock(state->mutex);
            // Counted before the wait, so a test can see that a listing has begun while it is
            // still held.
            ++state->asked;
            // The condition is checked before sleeping and after each wake-up, so a release that
            // came first is not missed. The gate never shuts again: listings asked after the
            // release answer at once.
            state->wake.wait(lock, [&] { return state->open; });
            return state->names;
        };
    }
    int asked() const
    {
        const std::lock_guard lock(_state->mutex);
        return _state->asked;
    }
    void release()
    {
        const std::lock_guard lock(_state->mutex);
        _state->open = true;
        _state->wake.notify_all();
    }

private:
    // `asked` and `open` are touched by the test and by the listing's thread, always under the
    // mutex. `names` is filled before a lister can exist and is just read from then on.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        QStringList names;
        int asked = 0;
        bool open = false;
    };
    std::shared_ptr<State> _state;
};

// The device sections of the settings page, driven as the user does.
class DeviceSectionsTest : public SettingsPageTest {
protected:
    ScaleSection* scaleSection()
    {
        unfold(QStringLiteral("scale"));
        return find<ScaleSection>("section.scale");
    }

    // Chooses the entry with `data` (or, for a list of names, that text) in a picker, as a person
    // picks it from the list.
    static void pick(QComboBox* box, const QVariant& data)
    {
        // Values are looked for first. Where the entries carry no data of that kind, as in a list
        // of plain names, the text is compared instead.
        int at = box->findData(data);
        if (at < 0)
            at = box->findText(data.toString());
        ASSERT_GE(at, 0) << data.toString().toStdString();
        // setCurrentIndex alone does not send `activated`, which QComboBox keeps for a person's
        // choice, so the signal follows by hand.
        box->setCurrentIndex(at);
        emit box->activated(at);
    }

    ScaleLive& live() { return scope->devices().scaleLive(); }

    void TearDown() override
    {
        // The keyboard object is one for the whole process and keeps a pointer to a host that
        // lives in a test's body. Taken out here, it does not reach the next test even when a test
        // stopped early.
        TouchKeyboard::instance().setChannel(nullptr);
        SettingsPageTest::TearDown();
    }

    // The port picker of the scale or the drawer section, opened.
    SerialPortPicker* portPickerOf(const QString& key)
    {
        // Unfolds first, so the listing starts here if the section was shut. A key other than
        // "scale" gives the drawer's picker. The section must exist, as its pointer is used
        // unchecked.
        unfold(key);
        if (key == QLatin1String("scale"))
            return find<ScaleSection>("section.scale")->portPicker();
        return find<CashDrawerSection>("section.cashDrawer")->portPicker();
    }

    // Runs the loop until everything posted before now has been delivered.
    static bool drained()
    {
        bool reached = false;
        QTimer::singleShot(0, [&reached] { reached = true; });
        return spinUntil([&] { return reached; });
    }

    TouchKeyboardSection* keyboardSection()
    {
        unfold(QStringLiteral("touchKeyboard"));
        return find<TouchKeyboardSection>("section.touchKeyboard");
    }
};

TEST_F(DeviceSectionsTest, TheShortcutsLineReadsLeftToRightInEitherLanguage)
{
    settings->setLocale(QStringLiteral("ar"));
    open(LockLevel::admin);
    unfold(QStringLiteral("shortcuts"));
    auto* section = find<ShortcutsSection>("section.shortcuts");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->line()->text(), scope->l().shortcutsHint());
    EXPECT_TRUE(section->line()->text().startsWith(QStringLiteral("Ctrl+S")));
    // Arabic turns the page right to left, which would also reorder a line of key names such as
    // Ctrl+S; the label therefore keeps its own direction.
    EXPECT_EQ(section->line()->layoutDirection(), Qt::LeftToRight);
    settings->setLocale(QStringLiteral("en"));
    EXPECT_TRUE(section->line()->text().contains(QStringLiteral("save and print")));
}

TEST_F(DeviceSectionsTest, TheKeyboardPolicyShowsItsSegmentAndHintAndStoresATap)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // An empty or unknown stored value falls back to "touch". The function is static, so this part
    // needs no open page.
    for (const Case c : { Case { "", "touch" }, Case { "sometimes", "touch" }, Case { "always", "always" },
             Case { "off", "off" }, Case { "touch", "touch" } }) {
        EXPECT_EQ(
            TouchKeyboardSection::shownPolicy(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown))
            << c.stored;
    }

    open(LockLevel::admin);
    TouchKeyboardSection* section = keyboardSection();
    ASSERT_NE(section, nullptr);
    const L& l = scope->l();
    EXPECT_TRUE(section->segment(QStringLiteral("touch"))->isChecked());
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardOnTouchHint());

    tap(section->segment(QStringLiteral("always")));
    EXPECT_EQ(settings->touchKeyboard(), QStringLiteral("always"));
    EXPECT_TRUE(section->segment(QStringLiteral("always"))->isChecked());
    EXPECT_FALSE(section->segment(QStringLiteral("touch"))->isChecked());
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardAlwaysHint());

    // A tap on the segment already shown keeps it shown.
    tap(section->segment(QStringLiteral("always")));
    // A checkable button by itself would go off at its second tap and leave no policy shown.
    EXPECT_TRUE(section->segment(QStringLiteral("always"))->isChecked());

    tap(section->segment(QStringLiteral("off")));
    EXPECT_EQ(settings->touchKeyboard(), QStringLiteral("off"));
    EXPECT_EQ(section->policyHint()->text(), l.touchKeyboardOffHint());
}

TEST_F(DeviceSectionsTest, TheKeyboardTestAsksTheStateAfterItsWaitAndSaysWhatCameUp)
{
    struct Case {
        QVariantMap state;
        QString snack;
        QString logged;
    };
    const QString notShown = SettingsTexts::keyboardNotShown.en.toString();
    // The `keyboard` name wins over `method` when both are there, and "tabtip" is spelled TabTip
    // for the reader. A missing `visible` counts as not shown. The logged map is in key order, as
    // QVariantMap sorts its keys: keyboard, method, visible.
    const std::vector<Case> cases {
        { { { "visible", true }, { "method", "osk" } }, QStringLiteral("The keyboard is up (osk)"),
            QStringLiteral("test: {method: osk, visible: true}") },
        { { { "visible", true }, { "method", "tabtip" } }, QStringLiteral("The keyboard is up (TabTip)"),
            QStringLiteral("test: {method: tabtip, visible: true}") },
        { { { "visible", true }, { "method", "tabtip" }, { "keyboard", "matchbox-keyboard" } },
            QStringLiteral("The keyboard is up (matchbox-keyboard)"),
            QStringLiteral("test: {keyboard: matchbox-keyboard, method: tabtip, visible: true}") },
        { { { "visible", false } }, notShown, QStringLiteral("test: {visible: false}") },
        { {}, notShown, QStringLiteral("test: {}") },
    };
    open(LockLevel::admin);
    TouchKeyboardSection* section = keyboardSection();
    ASSERT_NE(section, nullptr);
    FakeKeyboardHost host;
    TouchKeyboard::instance().setChannel(&host);
    for (const Case& c : cases) {
        host.calls.clear();
        host.stateReply = c.state;
        // Empties the bar, so a sentence of the case before cannot pass for this one's.
        snackBar->showText(QString());
        // Other timers may be pending already, so the start of the wait is seen by the count going
        // up and not by its value.
        const int waiting = timers.pending();
        tap(section->testButton());
        ASSERT_TRUE(spinUntil([&] { return timers.pending() > waiting; })) << "the wait starts once shown";
        EXPECT_TRUE(host.calls.contains(QStringLiteral("show")));
        EXPECT_TRUE(page->busy());
        EXPECT_FALSE(section->testButton()->isEnabled());
        EXPECT_FALSE(host.calls.contains(QStringLiteral("state"))) << "not asked before the wait is over";
        // The test clock is moved on by the page's own constant, so a changed wait needs no change
        // here and no real time is spent.
        timers.advance(SettingsPage::keyboardTestMs);
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
        EXPECT_TRUE(host.calls.contains(QStringLiteral("state")));
        EXPECT_EQ(snack(), c.snack);
        EXPECT_TRUE(log().contains(QStringLiteral("[keyboard] ") + c.logged)) << log().toStdString();
        EXPECT_TRUE(section->testButton()->isEnabled());
    }

    // No host: the state is the error map, and the test says to send the log.
    TouchKeyboard::instance().setChannel(nullptr);
    snackBar->showText(QString());
    const int waiting = timers.pending();
    tap(section->testButton());
    ASSERT_TRUE(spinUntil([&] { return timers.pending() > waiting; }));
    timers.advance(SettingsPage::keyboardTestMs);
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_EQ(snack(), notShown);
    EXPECT_TRUE(log().contains(QStringLiteral("[keyboard] test: {error: "))) << log().toStdString();
}

TEST_F(DeviceSectionsTest, TheScaleModeShowsItsHintAndItsOwnFieldsOnly)
{
    settings->setScaleMode(QStringLiteral("weighbridge"));
    open(LockLevel::admin);
    // An empty listing keeps the result apart from the ports of the machine that runs the test.
    page->setPortLister([] { return QStringList(); });
    ScaleSection* section = scaleSection();
    ASSERT_NE(section, nullptr);
    const L& l = scope->l();
    EXPECT_TRUE(section->modeSegment(QStringLiteral("manual"))->isChecked())
        << "an unknown mode shows Manual";
    EXPECT_EQ(section->modeHint()->text(), l.scaleManualHint());
    EXPECT_FALSE(section->deviceBlock()->isVisible());
    EXPECT_FALSE(section->patternsTile()->isVisible());

    tap(section->modeSegment(QStringLiteral("label")));
    EXPECT_EQ(settings->scaleMode(), QStringLiteral("label"));
    EXPECT_EQ(section->modeHint()->text(), l.scaleLabelHint());
    ASSERT_TRUE(section->patternsTile()->isVisible());
    EXPECT_EQ(section->patternsTile()->title(), l.scalePatterns());
    EXPECT_EQ(section->patternsTile()->subtitle(), QStringLiteral("0"));
    settings->setScalePatterns(QStringLiteral(
        R"([{"name":"A","on":true,"length":13,"prefix":"20","codeStart":2,"codeLength":5,"valueStart":7,"valueLength":5,"valueKind":"weight","decimals":3},)"
        R"({"name":"B","on":false,"length":13,"prefix":"21","codeStart":2,"codeLength":5,"valueStart":7,"valueLength":5,"valueKind":"price","decimals":2}])"));
    // The expected number is what decodeList makes of the same stored text, so subtitle and
    // decoder must agree. The stored list holds one pattern that is on and one that is off.
    EXPECT_EQ(section->patternsTile()->subtitle(),
        QString::number(ScalePattern::decodeList(settings->scalePatterns()).size()));
    // The tile opens the pattern page above the settings.
    tap(section->patternsTile());
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
    EXPECT_NE(qobject_cast<ScaleSettingsPage*>(nav->top()), nullptr);
    nav->pop();
    ASSERT_TRUE(spinUntil([&] { return nav->depth() == 1; }));

    tap(section->modeSegment(QStringLiteral("device")));
    EXPECT_EQ(section->modeHint()->text(), l.scaleDeviceHint());
    EXPECT_TRUE(section->deviceBlock()->isVisible());
    EXPECT_FALSE(section->patternsTile()->isVisible());
    EXPECT_EQ(section->portPicker()->box()->count(), 0);
    EXPECT_FALSE(section->replyLabel()->isVisible()) << "no reading yet";
}

TEST_F(DeviceSectionsTest, TheScaleAndDrawerPortsFillWhenALateListingAnswersWithTheSavedPortKept)
{
    struct Case {
        const char* saved;
        QStringList shown;
        int selected;
    };
    const QStringList present { QStringLiteral("COM1"), QStringLiteral("COM3") };
    // A saved port that is missing goes to the end of the list, so COM9 is selected at index 2
    // after COM1 and COM3. A present one is not added again: COM3 is at index 1. With nothing
    // saved the index is -1, no selection.
    const QList<Case> cases {
        // A removed adapter stays offered and selected.
        { "COM9", { QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM9") }, 2 },
        { "COM3", present, 1 },
        { "", present, -1 },
    };
    // Both modes are set so that each section shows its port picker when it is opened.
    settings->setScaleMode(QStringLiteral("device"));
    settings->setDrawerMode(QStringLiteral("serial"));
    for (const QString& key : { QStringLiteral("scale"), QStringLiteral("cashDrawer") }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(key.toStdString() + " saved " + c.saved);
            const QString saved = QString::fromLatin1(c.saved);
            settings->setScalePort(saved);
            settings->setDrawerPort(saved);
            open(LockLevel::admin);
            // Made anew for each page, so its count starts at 0 and the check for a single listing
            // holds for this page alone.
            HeldPorts held(present);
            page->setPortLister(held.lister());
            QComboBox* box = portPickerOf(key)->box();

            // Open at once, the saved port alone while the list is on its way, and no word of
            // missing ports yet.
            ASSERT_TRUE(box->isVisible());
            // The saved port is offered without waiting for the thread that lists, so the box
            // starts with one row, or none when nothing is saved.
            EXPECT_EQ(box->count(), saved.isEmpty() ? 0 : 1);
            EXPECT_EQ(box->currentText(), saved);
            EXPECT_TRUE(box->placeholderText().isEmpty());
            ASSERT_TRUE(spinUntil([&] { return held.asked() == 1; }));

            held.release();
            // The number of rows changes in each case, from 1 to 3 for COM9, 1 to 2 for COM3 and 0
            // to 2 for no saved port, so this wait cannot pass before the answer has come.
            ASSERT_TRUE(spinUntil([&] { return box->count() == c.shown.size(); })) << box->count();
            QStringList shown;
            for (int i = 0; i < box->count(); ++i)
                shown << box->itemText(i);
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(box->currentIndex(), c.selected);
            EXPECT_TRUE(box->placeholderText().isEmpty());
            EXPECT_EQ(held.asked(), 1) << "listed once for the page";

            // Shut again, so that the next page opens with no section shown.
            tap(page->section(key)->header());
            ASSERT_TRUE(spinUntil([&] { return !page->section(key)->shownOpen(); }));
            // Deleting the navigator closes the page, and the cleared pointers let the next round
            // open another one.
            delete nav;
            nav = nullptr;
            page = nullptr;
        }
    }

    // A page closed while its listing waits: the late answer finds nothing of it.
    settings->setScalePort(QStringLiteral("COM9"));
    open(LockLevel::admin);
    HeldPorts held(present);
    page->setPortLister(held.lister());
    // A QPointer turns null when its widget is deleted, which shows below that the box is really
    // gone while the listing still waits.
    QPointer<QComboBox> box = portPickerOf(QStringLiteral("scale"))->box();
    ASSERT_TRUE(spinUntil([&] { return held.asked() == 1; }));
    delete nav;
    nav = nullptr;
    page = nullptr;
    EXPECT_TRUE(box.isNull());
    held.release();
    // Two waits are needed: first the worker has to finish the listing, then the UI loop has to
    // deliver what was posted from it. Only after both could a late answer have touched the
    // deleted page.
    ASSERT_TRUE(spinUntil([&] { return scope->devices().worker().pending() == 0; }));
    ASSERT_TRUE(drained());
    EXPECT_EQ(settings->scalePort(), QStringLiteral("COM9"));
}

TEST_F(DeviceSectionsTest, AFailedPortListingStopsTheWaitAndIsShown)
{
    settings->setDrawerMode(QStringLiteral("serial"));
    open(LockLevel::admin);
    page->setPortLister([]() -> QStringList { throw std::runtime_error("no folder of devices"); });
    QComboBox* box = portPickerOf(QStringLiteral("cashDrawer"))->box();
    // The placeholder is empty while a listing is on its way, so text in it marks the end of the
    // wait. The exception must not stop there: its words are looked for in the log below.
    ASSERT_TRUE(spinUntil([&] { return !box->placeholderText().isEmpty(); }));
    EXPECT_EQ(box->placeholderText(), QStringLiteral("No COM ports found"));
    EXPECT_EQ(box->count(), 0);
    ASSERT_TRUE(spinUntil([&] { return log().contains(QStringLiteral("no folder of devices")); }))
        << log().toStdString();

    // A refresh that answers replaces the empty list.
    page->setPortLister([] { return QStringList { QStringLiteral("COM2") }; });
    tap(portPickerOf(QStringLiteral("cashDrawer"))->refreshButton());
    // The same box is filled again and not replaced, as the pointer taken before the refresh is
    // still the one read.
    ASSERT_TRUE(spinUntil([&] { return box->count() == 1; }));
    EXPECT_TRUE(box->placeholderText().isEmpty());
}

TEST_F(DeviceSectionsTest, TheModelShowsThePresetOfProtocolAndSpeedAndAChoiceWritesItsFourValues)
{
    struct Case {
        int protocol;
        int baud;
        const char* preset;
    };
    // A preset is known by protocol and speed together. At 9600 the protocols 4, 0, 1 and 2 have
    // one each and 3 has none; another speed makes even 0 or 4 "custom".
    for (const Case c : { Case { 4, 9600, "aclas" }, Case { 0, 9600, "nci" }, Case { 1, 9600, "toledo" },
             Case { 2, 9600, "cas" }, Case { 0, 19200, "custom" }, Case { 3, 9600, "custom" },
             Case { 4, 115200, "custom" } }) {
        settings->setScaleProtocol(c.protocol);
        settings->setScaleBaud(c.baud);
        settings->setScaleDecimals(c.protocol == 4 ? 0 : 2); // decimals are not compared
        EXPECT_EQ(ScaleSection::presetOf(*settings), QString::fromLatin1(c.preset))
            << c.protocol << " " << c.baud;
    }

    // All four values differ from those of the preset picked below, so each write is seen:
    // protocol 0 to 4, speed 19200 to 9600, decimals 2 to 3 and stable reads 4 to 1.
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScaleProtocol(0);
    settings->setScaleBaud(19200);
    settings->setScaleDecimals(2);
    settings->setScaleStableReads(4);
    open(LockLevel::admin);
    page->setPortLister([] { return QStringList { QStringLiteral("COM1") }; });
    ScaleSection* section = scaleSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->modelBox()->currentData().toString(), QStringLiteral("custom"));
    EXPECT_EQ(section->modelBox()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(section->decimalsBox()->currentData().toInt(), 2);

    pick(section->modelBox(), QStringLiteral("aclas"));
    EXPECT_EQ(settings->scaleProtocol(), 4);
    EXPECT_EQ(settings->scaleBaud(), 9600);
    EXPECT_EQ(settings->scaleDecimals(), 3);
    EXPECT_EQ(settings->scaleStableReads(), 1);
    EXPECT_EQ(section->modelBox()->currentText(), QStringLiteral("ACLAS OS2 / OS2X"));
    EXPECT_EQ(section->protocolBox()->currentData().toInt(), 4);
    EXPECT_EQ(section->baudPicker()->box()->currentText(), QStringLiteral("9600"));

    // "Custom" writes nothing and the picker goes on showing the preset the settings match.
    pick(section->modelBox(), QStringLiteral("custom"));
    // Protocol 4 at 9600 still matches a preset, so the picker has to go back from the entry just
    // picked.
    EXPECT_EQ(settings->scaleProtocol(), 4);
    EXPECT_EQ(section->modelBox()->currentData().toString(), QStringLiteral("aclas"));

    // The field pickers write their settings; a stored port that is not present stays listed.
    pick(section->protocolBox(), 3);
    EXPECT_EQ(settings->scaleProtocol(), 3);
    // Protocol 3 at the unchanged 9600 matches no preset, so the model falls to "custom" by
    // itself.
    EXPECT_EQ(section->modelBox()->currentData().toString(), QStringLiteral("custom"));
    EXPECT_EQ(section->protocolBox()->currentText(), QStringLiteral("Continuous broadcast"));
    pick(section->unitBox(), true);
    EXPECT_TRUE(settings->scaleUnitLb());
    pick(section->decimalsBox(), 0);
    EXPECT_EQ(settings->scaleDecimals(), 0);
    pick(section->timeoutBox(), 5000);
    EXPECT_EQ(settings->scaleTimeoutMs(), 5000);
    pick(section->stableReadsBox(), 5);
    EXPECT_EQ(settings->scaleStableReads(), 5);
    tap(section->rejectZeroSwitch());
    EXPECT_FALSE(settings->scaleRejectZero());
    tap(section->autoWriteSwitch());
    EXPECT_FALSE(settings->scaleAutoWrite());
    settings->setScalePort(QStringLiteral("COM7"));
    // The stored port is shown at once, before the listing has to be there. With the listing's
    // COM1 the box then has two rows, and the selection must not move when they arrive.
    EXPECT_EQ(section->portPicker()->box()->currentText(), QStringLiteral("COM7"));
    ASSERT_TRUE(spinUntil([&] { return section->portPicker()->box()->count() == 2; }));
    EXPECT_EQ(section->portPicker()->box()->currentText(), QStringLiteral("COM7"));
}

TEST_F(DeviceSectionsTest, ReadScaleShowsTheReadingOrItsSentenceWithTheReplyMadeSafe)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(pty.path());
    settings->setScaleProtocol(0);
    // Half a second is enough for the answer and keeps the silent read at the end of the test
    // short.
    settings->setScaleTimeoutMs(500);
    settings->setScaleStableReads(1);
    settings->setScaleDecimals(3);
    open(LockLevel::admin);
    page->setPortLister([] { return QStringList(); });
    ScaleSection* section = scaleSection();
    ASSERT_NE(section, nullptr);
    {
        const ScaleDeviceConfig config = ScaleDeviceConfig::fromSettings(*settings);
        // The fake scale gets the request bytes that these settings produce, and one reply. It
        // lives just for this block, so the second read below meets a silent port.
        test::FakeScale scale(pty, config.request(), { QByteArray("\x02ST,GS,+001.250kg\x03\r\n") });
        tap(section->readButton());
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    }
    const QStringList lines = section->replyLabel()->text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << section->replyLabel()->text().toStdString();
    // The three decimals of the setting shape the shown number; the log line below has the plain
    // value 1.25.
    EXPECT_EQ(lines.front(), QStringLiteral("1.250 (kg)"));
    // Control bytes are shown as dots: one for the \x02 in front, then one each for \x03 and \r
    // after the unit. The beginning alone is compared, which leaves the end of the line open.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("Reply: ·ST,GS,+001.250kg··")))
        << lines.back().toStdString();
    EXPECT_TRUE(section->replyLabel()->isVisible());
    EXPECT_TRUE(log().contains(QStringLiteral("[scale] test read: 1.25 · "))) << log().toStdString();

    // Silence: the problem's sentence, and the attempt logged with its code.
    tap(section->readButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    // The label shows the sentence made from the code "no reply", while the log keeps the code
    // itself.
    EXPECT_EQ(section->replyLabel()->text().split(QLatin1Char('\n')).front(),
        ErrorText::scale(scope->l(), QStringLiteral("no reply")));
    EXPECT_TRUE(log().contains(QStringLiteral("[scale] test read: no reply"))) << log().toStdString();
}

TEST_F(DeviceSectionsTest, ReadScaleTakesTheLiveScalesReadingWhileItHoldsThePort)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(pty.path());
    settings->setScaleProtocol(3);
    test::FakeScale scale(pty, { QByteArray("ST,GS,+002.500kg\r\n") }, 20);
    await(live().acquire(ScaleDeviceConfig::fromSettings(*settings)));
    // The live scale needs a good reading before the button is pressed, since that reading is what
    // the page is expected to show.
    ASSERT_TRUE(spinUntil([&] { return live().last().has_value() && live().last()->ok; }));
    open(LockLevel::admin);
    page->setPortLister([] { return QStringList(); });
    ScaleSection* section = scaleSection();
    tap(section->readButton());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_EQ(section->replyLabel()->text().split(QLatin1Char('\n')).front(), QStringLiteral("2.500 (kg)"));
    // Still the one worker that acquire() started: the page took its reading and did not open the
    // port beside it.
    EXPECT_EQ(live().workersStarted(), 1) << "no second open of the port";
    live().release();
}

TEST_F(DeviceSectionsTest, RecordTenSecondsSavesTheCaptureOrSaysNothingCame)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(pty.path());
    settings->setScaleProtocol(3);
    // The limits are read, changed in one field and set again, so the others keep their values.
    // The recording then takes 0.4 seconds and not the ten of the button's text.
    ScaleLive::Limits limits = live().limits();
    limits.captureMs = 400;
    live().setLimits(limits);
    open(LockLevel::admin);
    page->setPortLister([] { return QStringList(); });
    auto dialogs = std::make_shared<CaptureSaveDialogs>();
    page->setSaveDialogs(dialogs);
    ScaleSection* section = scaleSection();
    ASSERT_NE(section, nullptr);

    // A silent scale.
    tap(section->recordButton());
    EXPECT_EQ(section->recordButton()->text(), QStringLiteral("Recording…"));
    EXPECT_FALSE(section->readButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    EXPECT_EQ(snack(), SettingsTexts::captureNothing.en.toString());
    // With nothing received there is nothing to save, so no path is asked for.
    EXPECT_TRUE(dialogs->suggestedNames.isEmpty());
    EXPECT_EQ(section->recordButton()->text(), QStringLiteral("Record 10 s"));

    // A talking scale, saved where the dialog says.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("capture.txt"));
    dialogs->answer = path;
    {
        // The scale sends for as long as the block lasts, which covers the whole recording.
        test::FakeScale scale(pty, { QByteArray("ST,GS,+002.500kg\r\n") }, 20);
        tap(section->recordButton());
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    }
    ASSERT_EQ(dialogs->suggestedNames.size(), 1);
    EXPECT_TRUE(dialogs->suggestedNames[0].startsWith(QStringLiteral("scale-capture-")));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Capture saved: "))) << snack().toStdString();
    // How many frames fit in the recording depends on timing, so the message is checked at both
    // ends and the byte count between them is left open.
    EXPECT_TRUE(snack().endsWith(QStringLiteral(" bytes")));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.startsWith("Tavlo scale capture ")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("ST,GS,+002.500kg"));
    EXPECT_TRUE(text.contains("FRAMES (ACLAS parse attempt):\n"));

    // A cancelled dialog still says what was recorded, and writes nothing.
    QFile::remove(path);
    // No path means a cancelled dialog. The file of the recording before was removed, so a file
    // found below could come from this one alone.
    dialogs->answer.reset();
    {
        test::FakeScale scale(pty, { QByteArray("ST,GS,+002.500kg\r\n") }, 20);
        tap(section->recordButton());
        ASSERT_TRUE(spinUntil([&] { return !page->busy(); }));
    }
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Capture saved: ")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DeviceSectionsTest, ThePageRestartsTheLiveScaleOnCloseOnlyAfterAPortProtocolOrModelChange)
{
    test::SerialPty pty;
    ASSERT_TRUE(pty.ok());
    test::SerialPty other;
    ASSERT_TRUE(other.ok());
    settings->setScaleMode(QStringLiteral("device"));
    settings->setScalePort(pty.path());
    settings->setScaleProtocol(3);
    test::FakeScale scale(pty, { QByteArray("ST,GS,+002.500kg\r\n") }, 20);
    // Starts the first worker, from which the counts below go on: 1 after the change of speed, 2
    // after the change of port.
    await(live().acquire(ScaleDeviceConfig::fromSettings(*settings)));
    ASSERT_TRUE(spinUntil([&] { return live().state() == QLatin1String("live"); }));
    const QStringList ports { pty.path(), other.path() };

    // The speed alone: the running worker is left as it is.
    open(LockLevel::admin);
    page->setPortLister([ports] { return ports; });
    page->refreshPorts();
    pick(scaleSection()->baudPicker()->box(), 19200);
    EXPECT_EQ(settings->scaleBaud(), 19200);
    delete nav;
    nav = nullptr;
    page = nullptr;
    // A restart that must not come gives nothing to wait for, so the loop gets some time in which
    // a wrong one would be counted.
    spinFor(50);
    EXPECT_EQ(live().workersStarted(), 1);

    // Another port: restarted with the new settings when the page closes.
    open(LockLevel::admin);
    page->setPortLister([ports] { return ports; });
    page->refreshPorts();
    // The list of the page's first showing may stand until the new one comes.
    ASSERT_TRUE(spinUntil([&] { return scaleSection()->portPicker()->box()->findText(other.path()) >= 0; }));
    pick(scaleSection()->portPicker()->box(), other.path());
    EXPECT_EQ(settings->scalePort(), other.path());
    // The setting is stored at once, but the live scale goes on with the old port until the page
    // is closed.
    EXPECT_EQ(live().workersStarted(), 1) << "not while the page is open";
    delete nav;
    nav = nullptr;
    page = nullptr;
    // The restart follows the closing through the event loop, so it is waited for. The count rises
    // when a worker starts; no scale has to talk on the second port for that.
    ASSERT_TRUE(spinUntil([&] { return live().workersStarted() == 2; }));
    live().release();
}

} // namespace

} // namespace tavlo::test
