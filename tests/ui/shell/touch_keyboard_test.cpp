/*
 * Sends synthetic touch, mouse and track pad events to a shown window and checks what the touch
 * keyboard policy makes of them: whether the keyboard counts as up, which calls reached the
 * recording host, and which lines went to the diagnostic log. The input helpers block until the
 * policy has signalled its decision on the pointer-up, so a test can compare state right after
 * them. The later tests feed covered heights in through the same host and follow them to the
 * page's bottom margin, to a dialog's position and to the scroll bar. TouchKeyboard is one shared
 * instance, so the fixture must attach its own host and settings before any input.
 */
#include "devices/fake_keyboard_host.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/keypad_exclusions.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/controls/num_pad.h"
#include "tavlo/ui/controls/text_field_box.h"
#include "tavlo/ui/shell/touch_keyboard_inset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tavlo {
namespace {

using test::await;
using test::diagLines;
using test::FakeKeyboardHost;

// Made on first use and kept for the whole run, since each createTouchDevice call registers one
// more device.
QPointingDevice* touchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

QPointingDevice* trackpad()
{
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    return device;
}

// A window as the shell builds it: the inset wrapper around a scrolling page of fields, with the
// policy bound to settings of its own and the host's calls recorded. Input goes to the window at
// places in it, as the window system delivers it.
class TouchKeyboardScreen : public ::testing::Test {
protected:
    // The order matters: settings and log come first, then the page, then the shown and active
    // window, and the keyboard last. A failed ASSERT in here makes gtest skip the test's body.
    void SetUp() override
    {
        SafePrefsStore::Options options;
        // The path is captured by value, so the callback refers to nothing in the fixture.
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());

        // Has no parent until setWidget gives it to the scroll area. The fields belong to this
        // widget tree, so the fixture's plain pointers to them are never deleted by hand, except
        // for the pad in its own test.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        first = field("first");
        second = field("second");
        readOnly = field("readOnly");
        readOnly->setReadOnly(true);
        noKeyboard = field("noKeyboard");
        TextFieldBox::setNoKeyboard(noKeyboard);
        padded = field("padded");
        blank = new QLabel(QStringLiteral("nothing here"));
        blank->setObjectName("blank");
        // The drag test goes 40 pixels down from the centre and must end on the label: at a height
        // of 80 the centre is row 39, and 39 + 40 = 79 is the last row.
        blank->setMinimumHeight(80);
        for (QWidget* w :
            std::initializer_list<QWidget*> { first, second, readOnly, noKeyboard, padded, blank })
            column->addWidget(w);
        // Taking `padded` into the shared exclusions is what makes the policy treat it as a field
        // that has its own keypad.
        pad = new NumPad({ padded }, &KeypadExclusions::instance());
        column->addWidget(pad);
        // Makes the page taller than the 600 pixels of the window, so `last` starts out of sight
        // and there is something to scroll.
        column->addSpacing(700);
        last = new NumField(&_l, QStringLiteral("Last"));
        last->setObjectName("last");
        column->addWidget(last);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        // A tap on the page's blank takes no focus: the field keeps it.
        scroll->setFocusPolicy(Qt::NoFocus);
        inset = new TouchKeyboardInset(scroll);

        window.setLayoutDirection(Qt::LeftToRight);
        auto* top = new QVBoxLayout(&window);
        // With no margins here the wrapper ends at the window's bottom edge, so a covered height
        // measured from that edge applies to the wrapper unchanged.
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(inset);
        window.resize(480, 600);
        window.show();
        // QApplication::focusWidget() gives a widget only while one of the application's windows
        // is active, and nearly all the tests compare it.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Attached once the window is active, so the focus handed out while it was being shown
        // leaves no calls in this host's record.
        kb().setChannel(&host);
        kb().bind(settings.get());
    }

    void TearDown() override
    {
        _devices.stop();
        // The log is closed before the members are destroyed, as `_logDir` removes its directory
        // then.
        Diag::close();
    }

    QLineEdit* field(const char* name)
    {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        return edit;
    }

    TouchKeyboard& kb() { return TouchKeyboard::instance(); }
    // Null until the window has been shown, so it is of use only after SetUp got that far.
    QWindow* handle() { return window.windowHandle(); }
    QStringList lines() { return diagLines(_logDir.path(), QStringLiteral("keyboard")); }
    // Gives window coordinates, as the events sent to handle() need. The place is the one at the
    // time of the call: after a scroll it has to be asked for again.
    QPoint centreOf(QWidget* w, QPoint offset = {}) { return w->mapTo(&window, w->rect().center()) + offset; }

    // Runs `input`, then waits for the decision of its pointer-up.
    template <typename F> void andTheTapDecision(F input)
    {
        // The spy must exist before the input, because it records only what is emitted after its
        // construction and a decision may come while the events are still being delivered.
        QSignalSpy decided(&kb(), &TouchKeyboard::decided);
        input();
        // Only a record whose first argument is true ends the wait; a decision signalled with
        // false is not the one for the pointer-up.
        const bool came = QTest::qWaitFor([&] {
            return std::any_of(
                decided.cbegin(), decided.cend(), [](const QList<QVariant>& d) { return d[0].toBool(); });
        });
        // An ASSERT leaves only the function it stands in: the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(came) << "no decision after the pointer-up";
    }

    void tap(QPoint at, QPointingDevice* device = touchScreen())
    {
        andTheTapDecision([&] {
            // The sequence object sends its event when it is destroyed at the end of the
            // statement, so press and release need a statement each to arrive as two events.
            QTest::touchEvent(handle(), device).press(0, at, handle());
            QTest::touchEvent(handle(), device).release(0, at, handle());
        });
    }

    void drag(QPoint from, QPoint to)
    {
        andTheTapDecision([&] {
            QTest::touchEvent(handle(), touchScreen()).press(0, from, handle());
            // A stop halfway makes the path look like a moving finger: 40 pixels down gives one
            // move at 20 and one at 40 before the release.
            QTest::touchEvent(handle(), touchScreen()).move(0, (from + to) / 2, handle());
            QTest::touchEvent(handle(), touchScreen()).move(0, to, handle());
            QTest::touchEvent(handle(), touchScreen()).release(0, to, handle());
        });
    }

    // Names no device, so the event carries Qt's default pointing device and the policy takes it
    // for a mouse.
    void click(QPoint at)
    {
        andTheTapDecision([&] { QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, at); });
    }

    // A click on a touch pad: mouse events that name the pad as their device.
    void trackpadClick(QPoint at)
    {
        andTheTapDecision([&] {
            const QPointF global = handle()->mapToGlobal(at);
            // Built by hand because QTest::mouseClick has no parameter for the device. The events
            // live on the stack, which suits sendEvent: it delivers at once and takes no
            // ownership.
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier, trackpad());
            QCoreApplication::sendEvent(handle(), &press);
            // The last two button arguments differ on release: the left button caused the event,
            // but none is held any more.
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier, trackpad());
            QCoreApplication::sendEvent(handle(), &release);
        });
    }

    // The keyboard up for `first` after a finger tap; the record of it cleared.
    void upForFirst()
    {
        tap(centreOf(first));
        ASSERT_TRUE(kb().shown());
        ASSERT_EQ(kb().currentField(), first);
        // Only the host's record is emptied. The log keeps its "show (touch, mode touch)" line,
        // which is why later comparisons of lines() begin with it.
        host.calls.clear();
    }

    // Members are destroyed in reverse order, so the window and its widgets go before the strings,
    // host, settings and store they were given by address, and the directories go last. Keep
    // `window` below those when adding members.
    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    DeviceSet _devices;
    FakeKeyboardHost host;
    LEn _l;
    QWidget window;
    TouchKeyboardInset* inset = nullptr;
    QScrollArea* scroll = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QLineEdit* readOnly = nullptr;
    QLineEdit* noKeyboard = nullptr;
    QLineEdit* padded = nullptr;
    QLabel* blank = nullptr;
    NumPad* pad = nullptr;
    NumField* last = nullptr;
};

TEST_F(TouchKeyboardScreen, AFingerTapOpensOnTheFocusAndAgainOnTheTapWithOneLine)
{
    // Focus starts elsewhere so that the tap changes it. Focus set by code opens nothing, as the
    // next line makes sure.
    second->setFocus();
    ASSERT_FALSE(kb().shown());
    tap(centreOf(first));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(kb().shown());
    EXPECT_EQ(host.calls, (QStringList { "show", "show" })) << "once on the focus change, once after the tap";
    EXPECT_EQ(lines(), QStringList { "show (touch, mode touch)" });

    // `first` already has the focus, so only the pointer-up's decision calls the host and two
    // calls become three. The log stays at one line because the keyboard was up already.
    tap(centreOf(first, QPoint(10, 0)));
    EXPECT_EQ(host.calls, (QStringList { "show", "show", "show" }));
    EXPECT_EQ(lines(), QStringList { "show (touch, mode touch)" });
}

TEST_F(TouchKeyboardScreen, AMouseClickInTouchModeHidesTheKeyboardOfAnotherField)
{
    upForFirst();
    click(centreOf(second));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(kb().shown());
    EXPECT_EQ(host.calls, QStringList { "hide" });
    EXPECT_EQ(lines(), (QStringList { "show (touch, mode touch)", "hide (focus moved without a tap)" }));

    // The focus moves again, but with the keyboard already down the host gets no second `hide`.
    click(centreOf(first));
    EXPECT_FALSE(kb().shown()) << "a mouse never opens it in the mode touch";
    EXPECT_EQ(host.calls, QStringList { "hide" });
}

TEST_F(TouchKeyboardScreen, AlwaysOpensForTheMouseButNeverForATrackpad)
{
    settings->setTouchKeyboard("always");
    click(centreOf(second));
    EXPECT_TRUE(kb().shown());
    EXPECT_EQ(lines(), QStringList { "show (mouse, mode always)" });
    EXPECT_EQ(host.calls, (QStringList { "show", "show" }));

    // Brings the keyboard down so that an opening by the track pad would show. The record is
    // emptied afterwards because this call itself reaches the host. `second` keeps the focus, so
    // the clicks below change none and only their pointer-up can decide.
    kb()._hide("test");
    host.calls.clear();
    for (const char* mode : { "always", "touch" }) {
        settings->setTouchKeyboard(mode);
        trackpadClick(centreOf(second));
        EXPECT_FALSE(kb().shown()) << mode;
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(TouchKeyboardScreen, OffHidesOnTheNextDecisionAndNeverOpens)
{
    // The new mode takes effect through the next tap's decision. The tap after that finds the
    // keyboard down, so there is still one `hide` call and one "hide (off)" line.
    upForFirst();
    settings->setTouchKeyboard("off");
    tap(centreOf(second));
    EXPECT_FALSE(kb().shown());
    EXPECT_EQ(host.calls, QStringList { "hide" });
    tap(centreOf(first));
    EXPECT_EQ(host.calls, QStringList { "hide" });
    EXPECT_EQ(lines(), (QStringList { "show (touch, mode touch)", "hide (off)" }));
}

TEST_F(TouchKeyboardScreen, TabbingToAnotherFieldHidesIt)
{
    upForFirst();
    // No pointer is involved, so there is no decision to wait for: the focus change alone must
    // have hidden the keyboard by the time keyClick returns.
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(kb().shown());
    EXPECT_EQ(host.calls, QStringList { "hide" });
    EXPECT_EQ(lines().last(), "hide (focus moved without a tap)");
}

TEST_F(TouchKeyboardScreen, FieldsThatTakeNoKeyboardHideItAsLeftTheField)
{
    // Three separate grounds for refusing the keyboard: the read-only flag, the setNoKeyboard mark
    // and a keypad of its own. Each round opens it for `first` again, and the log grows over the
    // rounds, hence the count of 3 at the end.
    for (QLineEdit* other : { readOnly, noKeyboard, padded }) {
        SCOPED_TRACE(other->objectName().toStdString());
        upForFirst();
        tap(centreOf(other));
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_FALSE(kb().shown());
        EXPECT_EQ(host.calls, QStringList { "hide" });
        EXPECT_EQ(lines().last(), "hide (left the field)");
    }
    EXPECT_EQ(lines().count("hide (left the field)"), 3);
}

TEST_F(TouchKeyboardScreen, TheKeypadKeepsItsFieldsOnlyWhileItLives)
{
    EXPECT_TRUE(kb().keypadFocusNodes().contains(padded));
    // Deleting the pad must take its fields out of the exclusions, or `padded` would be left with
    // neither a keypad nor the keyboard. Deletion also removes the pad from its parent, so the
    // window does not delete it again.
    delete pad;
    pad = nullptr;
    EXPECT_FALSE(kb().keypadFocusNodes().contains(padded));
    tap(centreOf(padded));
    EXPECT_TRUE(kb().shown());
}

TEST_F(TouchKeyboardScreen, ATapOutsideTheFieldHidesButADragFromOutsideDoesNot)
{
    upForFirst();
    drag(centreOf(blank), centreOf(blank, QPoint(0, 40)));
    EXPECT_TRUE(kb().shown()) << "a drag is no tap";
    EXPECT_TRUE(host.calls.isEmpty());

    // Neither the label nor the scroll area takes focus, so no focus change can cause this hide:
    // it has to come from where the tap landed.
    tap(centreOf(blank));
    EXPECT_FALSE(kb().shown());
    EXPECT_EQ(QApplication::focusWidget(), first) << "a label takes no focus";
    EXPECT_EQ(lines().last(), "hide (tapped outside the field)");
}

TEST_F(TouchKeyboardScreen, ADragThatStartsInTheFocusedFieldStillOpens)
{
    first->setFocus();
    ASSERT_FALSE(kb().shown());
    // Where the pointer went down counts here: 60 pixels of travel, as when selecting text, still
    // belong to the field. The focus does not change, so the host gets one `show` where a tap on
    // an unfocused field gives two.
    drag(centreOf(first, QPoint(-30, 0)), centreOf(first, QPoint(30, 0)));
    EXPECT_TRUE(kb().shown());
    EXPECT_EQ(host.calls, QStringList { "show" });
}

TEST_F(TouchKeyboardScreen, TheMarginAroundAFieldCountsAsTheField)
{
    // A finger beside the focused field: the focus stays where it is.
    first->setFocus();
    // The middle of the field's left edge in window coordinates. A tap 5 pixels outside it still
    // counts as the field and one 10 pixels outside does not, so the margin's limit lies between
    // the two.
    const QPoint leftEdge = first->mapTo(&window, QPoint(0, first->height() / 2));
    tap(leftEdge + QPoint(-5, 0));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(kb().shown());
    // Without this the second tap would find the keyboard up and the test could not tell whether
    // it opened anything. The focus stays in `first`, so only the distance differs.
    kb()._hide("test");
    tap(leftEdge + QPoint(-10, 0));
    EXPECT_FALSE(kb().shown());
}

TEST_F(TouchKeyboardScreen, AfterTheTestButtonAMouseClickOnAFieldHidesIt)
{
    second->setFocus();
    // The button's way of opening goes past the rules for taps: it shows the keyboard in the mode
    // touch with no finger involved. The mouse click after it falls under those rules again.
    await(kb().showNow());
    click(centreOf(first));
    EXPECT_FALSE(kb().shown());
    EXPECT_EQ(host.calls, (QStringList { "show", "hide" }));
    EXPECT_EQ(lines(), (QStringList { "show (test button)", "hide (focus moved without a tap)" }));
}

// The settings' keyboard test: the tap on its button must not take down what the button brought up,
// from a field or from nothing, whatever the mode that lets taps decide.
TEST_F(TouchKeyboardScreen, TheTapThatRunsTheKeyboardTestLeavesTheKeyboardUp)
{
    auto* test = new QPushButton(QStringLiteral("Test"), scroll->widget());
    test->setObjectName("touchKeyboardTest");
    scroll->widget()->layout()->addWidget(test);
    // `clicked` is emitted during the release, ahead of the queued decision on that same
    // pointer-up. That decision then sees a tap outside any field with the keyboard up, which
    // would normally hide it.
    QObject::connect(test, &QPushButton::clicked, &kb(), [this] { kb().showNow(); });
    // The layout places the new button only once events run; before that its position would send
    // the tap to the wrong spot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test->isVisible() && test->y() > last->y(); }));
    struct Case {
        const char* mode;
        bool finger;
        bool fromField;
    };
    // The pairs are those in which the pointer may open the keyboard by itself: mouse or finger in
    // always, finger in touch.
    for (const Case c : { Case { "always", false, false }, Case { "always", false, true },
             Case { "touch", true, false }, Case { "always", true, true } }) {
        SCOPED_TRACE(std::string(c.mode) + (c.finger ? " finger" : " mouse") + (c.fromField ? " field" : ""));
        settings->setTouchKeyboard(c.mode);
        // The case before leaves its own focus behind, so the start is forced each time: in
        // `first`, or nowhere.
        if (c.fromField)
            first->setFocus();
        else if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        // Emptied after the focus was set, so calls caused by that are not counted against the
        // button.
        host.calls.clear();
        scroll->ensureWidgetVisible(test);
        const QPoint at = centreOf(test);
        // Plain events in place of tap() and click(), which fail when no decision is signalled;
        // this test does not depend on one.
        if (c.finger) {
            QTest::touchEvent(handle(), touchScreen()).press(0, at, handle());
            QTest::touchEvent(handle(), touchScreen()).release(0, at, handle());
        } else {
            QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, at);
        }
        // Queued after the pointer-up's own decision: once this ran, that one had its turn.
        bool settled = false;
        QTimer::singleShot(0, &window, [&settled] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }));
        EXPECT_TRUE(kb().shown());
        EXPECT_EQ(host.calls, (QStringList { "show" }));
        kb()._hide(QStringLiteral("left the field"));
    }
}

TEST_F(TouchKeyboardScreen, TheFieldIsTheDecoratedBoxOrTheInputItself)
{
    // The result holds a rectangle in window coordinates and the window it lies in. It is empty
    // for whatever the keyboard should not open for, as the checks below go through.
    const std::optional<KeyboardField> plain = TextFieldBox::of(first);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->rect, QRectF(first->mapTo(&window, QPoint(0, 0)), first->size()));
    EXPECT_EQ(plain->window, handle());

    // Asked about the inner input, it answers with the whole NumField around it, so a tap on the
    // label counts and scrolling brings the label into view too.
    const std::optional<KeyboardField> boxed = TextFieldBox::of(last->input());
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->rect, QRectF(last->mapTo(&window, QPoint(0, 0)), last->size())) << "label and input";

    EXPECT_FALSE(TextFieldBox::of(readOnly));
    EXPECT_FALSE(TextFieldBox::of(noKeyboard));
    EXPECT_FALSE(TextFieldBox::of(blank));
    EXPECT_FALSE(TextFieldBox::of(nullptr));
    second->hide();
    EXPECT_FALSE(TextFieldBox::of(second));
}

TEST_F(TouchKeyboardScreen, AWindowThatReportsMoreThanTheKeyboardKeepsItsOwnInset)
{
    const qreal ratio = handle()->devicePixelRatio();
    // The larger of the two heights wins: 250 from the window against 200 from the keyboard gives
    // 250, and against 300 gives 300. Adding them would lift the page twice for the same keyboard.
    inset->setWindowInset(250);
    EXPECT_DOUBLE_EQ(inset->bottomInset(), 250);
    // The host reports device pixels and the policy divides by the pixel ratio, so multiplying
    // here makes the result 200 at whatever ratio the test runs.
    host.send("inset", QVariantMap { { "bottom", 200 * ratio } });
    EXPECT_DOUBLE_EQ(kb().inset(), 200);
    EXPECT_DOUBLE_EQ(inset->bottomInset(), 250);
    EXPECT_EQ(inset->layout()->contentsMargins().bottom(), 250);
    host.send("inset", QVariantMap { { "bottom", 300 * ratio } });
    EXPECT_EQ(inset->layout()->contentsMargins().bottom(), 300);
}

TEST_F(TouchKeyboardScreen, ADialogsFocusedFieldIsMovedAboveTheKeyboardAndBackWhenItGoes)
{
    // A dialog is a window of its own: the inset around the pages does not reach it, and the
    // keyboard opened over its field.
    const qreal ratio = handle()->devicePixelRatio();
    const int windowBottom = window.mapToGlobal(QPoint(0, window.height())).y();
    struct Case {
        const char* what;
        int dialogHeight;
        bool byTheWindowsOwnInset;
    };
    const Case cases[] = {
        { "the keyboard's covered height", 160, false },
        { "the window's own panel rectangle", 160, true },
        { "a dialog taller than the room left", 420, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(&window);
        auto* column = new QVBoxLayout(&dialog);
        // The stretch pushes the field to the dialog's bottom, where the keyboard covers it first.
        column->addStretch();
        auto* field = new QLineEdit(&dialog);
        field->setObjectName("dialogField");
        column->addWidget(field);
        dialog.resize(300, c.dialogHeight);
        dialog.show();
        // Its bottom a little above the window's: where the keyboard is about to come.
        const QPoint placed(window.mapToGlobal(QPoint(20, 0)).x(), windowBottom - c.dialogHeight - 10);
        dialog.move(placed);
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
        EXPECT_EQ(dialog.pos(), placed) << "moved before the keyboard came";

        // The keyboard covers the lower half of the window.
        const int covered = window.height() / 2;
        // The two sources use different units: the window's own inset is given in logical pixels,
        // the host's message in device pixels.
        if (c.byTheWindowsOwnInset)
            inset->setWindowInset(covered);
        else
            host.send("inset", QVariantMap { { "bottom", covered * ratio } });
        ASSERT_DOUBLE_EQ(inset->bottomInset(), covered);
        const int keyboardTop = windowBottom - covered;
        EXPECT_EQ(inset->liftedDialog(), &dialog);
        const int fieldBottom = field->mapToGlobal(QPoint(0, field->height())).y();
        EXPECT_LE(fieldBottom, keyboardTop) << "the field is under the keyboard";
        // keyboardTop is a screen position, so it is also the room between the screen's top and
        // the keyboard. With the window at the very top it is 300: a dialog of 160 must clear the
        // keyboard entirely, while for one of 420 only the field can be asked to.
        if (c.dialogHeight < keyboardTop) {
            EXPECT_LE(dialog.frameGeometry().bottom(), keyboardTop) << "the dialog is under the keyboard";
        }

        // The keyboard goes: the dialog returns to where it was.
        if (c.byTheWindowsOwnInset)
            inset->setWindowInset(std::nullopt);
        else
            host.send("inset", QVariantMap { { "bottom", 0 } });
        // The exact position has to come back, so the lift must remember where the dialog stood
        // and not work it out from the new inset.
        EXPECT_EQ(dialog.pos(), placed);
        EXPECT_EQ(inset->liftedDialog(), nullptr);
        dialog.close();
    }
}

// Run with QT_SCALE_FACTOR=1.5 (the CTest entry tests_ui_scaled): the offscreen platform of Qt 6.4
// has no pixel ratio setting of its own.
class TouchKeyboardScaled : public TouchKeyboardScreen { };

TEST_F(TouchKeyboardScaled, AnInsetAtOneAndAHalfScrollsTheFocusedFieldIntoView)
{
    // At another ratio the test is skipped. With TAVLO_EXPECT_SCALE set it fails instead, so the
    // scaled run cannot pass merely by skipping.
    if (handle()->devicePixelRatio() != 1.5) {
        ASSERT_TRUE(qEnvironmentVariableIsEmpty("TAVLO_EXPECT_SCALE"))
            << "QT_SCALE_FACTOR=1.5 gave a pixel ratio of " << handle()->devicePixelRatio();
        GTEST_SKIP() << "the window's pixel ratio is " << handle()->devicePixelRatio() << ", not 1.5";
    }
    last->input()->setFocus();
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Runs the pending layout work, so that `before` is read from a settled page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int before = bar->value();

    // 300 device pixels at a ratio of 1.5 are 200 logical ones.
    host.send("inset", QVariantMap { { "bottom", 300 } });
    EXPECT_DOUBLE_EQ(kb().inset(), 200);
    // Looked up before the event loop turns: the scroll may start only after the shorter page has
    // been laid out.
    auto* scrolling = bar->findChild<QPropertyAnimation*>("revealScroll");
    EXPECT_EQ(scrolling, nullptr) << "the scroll waits for the next frame";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->findChild<QPropertyAnimation*>("revealScroll") != nullptr; }));
    scrolling = bar->findChild<QPropertyAnimation*>("revealScroll");
    EXPECT_EQ(scrolling->duration(), 150);
    EXPECT_EQ(scrolling->easingCurve().type(), QEasingCurve::OutCubic);
    // Copied out so that the wait below needs no animation object. The margin takes 200 pixels
    // from the viewport, so the bar's range grows and the goal can lie beyond the old maximum.
    const int goal = scrolling->endValue().toInt();
    EXPECT_GT(goal, before) << "the page got shorter: the field moved up under the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == goal; }));
    EXPECT_EQ(inset->layout()->contentsMargins().bottom(), 200);
    const QRect shown = QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the whole box above the keyboard";

    // 300.6 / 1.5 is 200.4: a difference of less than one logical pixel leaves the inset at 200.
    host.send("inset", QVariantMap { { "bottom", 300.6 } });
    EXPECT_DOUBLE_EQ(kb().inset(), 200);

    host.send("inset", QVariantMap { { "bottom", 0 } });
    EXPECT_DOUBLE_EQ(kb().inset(), 0);
    EXPECT_EQ(inset->layout()->contentsMargins().bottom(), 0);
    // Gives a scroll that was wrongly put off to the next turn the chance to start. Finished
    // animations may still be children of the bar, so their state is checked and not their
    // presence.
    QCoreApplication::processEvents();
    for (QPropertyAnimation* left : bar->findChildren<QPropertyAnimation*>("revealScroll"))
        EXPECT_NE(left->state(), QAbstractAnimation::Running) << "no scrolling when it goes";
}

} // namespace
} // namespace tavlo
