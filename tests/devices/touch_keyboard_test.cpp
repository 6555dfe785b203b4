/*
 * Checks when the on-screen keyboard opens and how it follows its host and settings. The first
 * part calls the decision rule directly, one pointer press per case, with no keyboard object
 * involved. The second puts a fake host and fake screens behind `TouchKeyboard::instance()`,
 * drives it with `showNow`, `_decide` and messages sent from the host, and reads the outcome from
 * the host's list of calls, the keyboard's getters and signals, and the log. The host's messages
 * get through only after `bind`, so tests that send them start from `wired()`.
 */
#include "devices/fake_keyboard_host.h"
#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/keyboard_screens.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace tavlo {
namespace {

using test::await;
using test::diagLines;
using test::FakeKeyboardHost;

// ---- The decision rule. -------------------------------------------------------------------------

struct OpensCase {
    // Printed when the case fails, since the parameter's index alone would not tell which rule
    // broke.
    const char* what;
    QString mode;
    PointerKind kind;
    // Negative when the clock reads earlier than the press, as after a clock correction.
    qint64 ageMs; // now minus the down time
    QPointF down;
    bool opens;
};

// A field 100 x 40 at (50, 60); the 8-pixel margin reaches from (42, 52) to (158, 108).
const QRectF field(50, 60, 100, 40);
// The centre of the field, so cases that use it can fail only on mode, kind or time, not on place.
const QPointF inside(100, 80);

class TouchKeyboardPolicyOpens : public ::testing::TestWithParam<OpensCase> { };

// The present is computed as the down time plus the age, from a fixed moment, so the result does
// not depend on the real clock or on how long the test takes.
TEST_P(TouchKeyboardPolicyOpens, FollowsModeKindTimeAndPlace)
{
    const OpensCase& c = GetParam();
    const QDateTime downTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // The present comes before the down time in the argument list; both are QDateTime, so swapping
    // them would compile and turn each age into its negative.
    EXPECT_EQ(TouchKeyboardPolicy::opens(c.down, field, c.kind, c.mode, downTime.addMSecs(c.ageMs), downTime),
        c.opens)
        << c.what;
}

// Both ends of the time window belong to it: ages from -1000 to 1500 ms open, -1001 and 1501 do
// not. Of the grown rectangle only the left and top edges belong: x = 42 opens while x = 158 does
// not, though 157.9 does. An unknown mode follows the touch rule for mouse and finger alike, and a
// trackpad is refused even in always mode.
INSTANTIATE_TEST_SUITE_P(Cases, TouchKeyboardPolicyOpens,
    ::testing::Values(OpensCase { "finger in touch mode", "touch", PointerKind::Touch, 0, inside, true },
        OpensCase { "stylus in touch mode", "touch", PointerKind::Stylus, 100, inside, true },
        OpensCase { "eraser end in touch mode", "touch", PointerKind::InvertedStylus, 100, inside, true },
        OpensCase { "mouse in touch mode", "touch", PointerKind::Mouse, 0, inside, false },
        OpensCase { "unknown device in touch mode", "touch", PointerKind::Unknown, 0, inside, false },
        OpensCase { "trackpad in touch mode", "touch", PointerKind::Trackpad, 0, inside, false },
        OpensCase { "unknown mode counts as touch", "sometimes", PointerKind::Mouse, 0, inside, false },
        OpensCase { "finger in an unknown mode", "sometimes", PointerKind::Touch, 0, inside, true },
        OpensCase { "mouse in always mode", "always", PointerKind::Mouse, 0, inside, true },
        OpensCase { "unknown device in always mode", "always", PointerKind::Unknown, 0, inside, true },
        OpensCase { "trackpad in always mode", "always", PointerKind::Trackpad, 0, inside, false },
        OpensCase { "finger in off mode", "off", PointerKind::Touch, 0, inside, false },
        OpensCase { "mouse in off mode", "off", PointerKind::Mouse, 0, inside, false },
        OpensCase { "down exactly 1.5 s ago", "touch", PointerKind::Touch, 1500, inside, true },
        OpensCase { "down 1.501 s ago", "touch", PointerKind::Touch, 1501, inside, false },
        OpensCase { "long press of 3 s", "always", PointerKind::Mouse, 3000, inside, false },
        OpensCase { "clock 1 s behind the down", "touch", PointerKind::Touch, -1000, inside, true },
        OpensCase { "clock more than 1 s behind", "touch", PointerKind::Touch, -1001, inside, false },
        OpensCase { "5 px left of the field", "touch", PointerKind::Touch, 0, QPointF(45, 80), true },
        OpensCase { "10 px left of the field", "touch", PointerKind::Touch, 0, QPointF(40, 80), false },
        OpensCase { "5 px below the field", "touch", PointerKind::Touch, 0, QPointF(100, 105), true },
        OpensCase { "10 px below the field", "touch", PointerKind::Touch, 0, QPointF(100, 110), false },
        OpensCase { "on the grown left edge", "touch", PointerKind::Touch, 0, QPointF(42, 80), true },
        OpensCase { "on the grown right edge", "touch", PointerKind::Touch, 0, QPointF(158, 80), false },
        OpensCase { "on the grown top edge", "touch", PointerKind::Touch, 0, QPointF(100, 52), true },
        OpensCase { "on the grown bottom edge", "touch", PointerKind::Touch, 0, QPointF(100, 108), false },
        OpensCase {
            "just inside the grown bottom", "touch", PointerKind::Touch, 0, QPointF(157.9, 107.9), true }));

// The spelling is compared exactly, including the camel case of `invertedStylus`, because anything
// that searches the log depends on it.
TEST(TouchKeyboardPolicy, NamesTheKindsAsTheLogLinesDo)
{
    EXPECT_EQ(pointerKindName(PointerKind::Touch), "touch");
    EXPECT_EQ(pointerKindName(PointerKind::Mouse), "mouse");
    EXPECT_EQ(pointerKindName(PointerKind::Stylus), "stylus");
    EXPECT_EQ(pointerKindName(PointerKind::InvertedStylus), "invertedStylus");
    EXPECT_EQ(pointerKindName(PointerKind::Trackpad), "trackpad");
    EXPECT_EQ(pointerKindName(PointerKind::Unknown), "unknown");
}

// ---- The channel, the runner's calls and the inset. --------------------------------------------

// Screens with a chosen pixel ratio that count the reveals asked of them.
class FakeScreens : public KeyboardScreens {
public:
    // Reports no field for any object, so these tests pass their decisions to `_decide` themselves
    // instead of moving the focus.
    std::optional<KeyboardField> fieldOf(QObject*) const override { return std::nullopt; }
    qreal pixelRatio() const override { return ratio; }
    void revealFocus() override { ++reveals; }
    // Physical pixels per logical one; with 1.5, a bottom of 300 from the host becomes an inset of
    // 200.
    qreal ratio = 1.5;
    int reveals = 0;
};

// Gives each test its own preferences and log directory, so the settings start from their defaults
// and `lines()` holds only what this test wrote.
class TouchKeyboardChannelTest : public ::testing::Test {
protected:
    TouchKeyboardChannelTest()
    {
        SafePrefsStore::Options options;
        // The path is captured by value, so the store can ask for its directory without reaching
        // back into the fixture.
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
    }
    // The devices stop before the log closes, so lines written while stopping still have a place
    // to go. Doing it in the destructor body also matters: the keyboard was given plain pointers
    // to `host` and `screens`, which are destroyed before `_devices` because they are declared
    // after it.
    ~TouchKeyboardChannelTest() override
    {
        _devices.stop();
        Diag::close();
    }

    TouchKeyboard& keyboard() { return TouchKeyboard::instance(); }
    QStringList lines() { return diagLines(_logDir.path(), QStringLiteral("keyboard")); }

    // The keyboard of this test's device set, bound, with the host and the screens in place.
    TouchKeyboard& wired()
    {
        // `bind` comes last because it hands the host its handler; by the time a message can
        // arrive, the screens that supply the pixel ratio are in place.
        keyboard().setChannel(&host);
        keyboard().setScreens(&screens);
        keyboard().bind(settings.get());
        return keyboard();
    }

    // Members are destroyed from the last to the first, so the directories outlive the store, and
    // the store outlives the fixture's hold on the settings loaded from it. Keep that order when
    // adding members.
    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    DeviceSet _devices;
    FakeKeyboardHost host;
    FakeScreens screens;
};

TEST_F(TouchKeyboardChannelTest, WithoutAHostStateIsAnErrorAndShowGoesNowhereQuietly)
{
    const QVariantMap state = await(keyboard().state());
    ASSERT_TRUE(state.contains("error"));
    // The message has to name the channel, so that a reader of the state can tell which connection
    // is absent.
    EXPECT_TRUE(state.value("error").toString().contains(KeyboardChannel::name))
        << state.value("error").toString().toStdString();
    EXPECT_EQ(state.size(), 1);

    await(keyboard().showNow());
    // `shown` records the decision and not the host's success, so it is true even with no host to
    // carry the call out.
    EXPECT_TRUE(keyboard().shown());
    // The decision's own line only: no "show failed".
    EXPECT_EQ(lines(), QStringList { "show (test button)" });
}

TEST_F(TouchKeyboardChannelTest, StateIsTheHostsMapUnchangedOrItsFailure)
{
    keyboard().setChannel(&host);
    // The fake host's reply is empty until a test sets one, and an empty map passes through
    // without an added key.
    EXPECT_EQ(await(keyboard().state()), QVariantMap());

    host.stateReply
        = { { "visible", true }, { "method", "tabtip" }, { "paneApi", false }, { "inset", 12.5 } };
    EXPECT_EQ(await(keyboard().state()), host.stateReply);

    // From here the host answers `state` with this error text. The failure becomes a map with the
    // single key `error` instead of an exception, and it leaves no line in the log.
    host.failing.insert("state", "pane gone");
    EXPECT_EQ(await(keyboard().state()), (QVariantMap { { "error", "pane gone" } }));
    EXPECT_EQ(host.calls, (QStringList { "state", "state", "state" }));
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(TouchKeyboardChannelTest, ShowNowWaitsForTheHostAndLogsAFailure)
{
    keyboard().setChannel(&host);
    // The host now keeps its answer back until `release`, which makes the waiting visible: the
    // call has already reached the host while the future is still unfinished.
    host.holding = true;
    QFuture<void> shown = keyboard().showNow();
    EXPECT_FALSE(shown.isFinished());
    EXPECT_EQ(host.calls, QStringList { "show" });
    host.release();
    await(shown);
    EXPECT_TRUE(keyboard().shown());
    // The test button shows the keyboard without any field, so none is current.
    EXPECT_EQ(keyboard().currentField(), nullptr);

    // Without this the next `await` would wait for an answer nobody releases.
    host.holding = false;
    host.failing.insert("show", "TabTip missing");
    await(keyboard().showNow());
    // A failed show does not take the decision back; the failure appears only as an extra log line
    // after the decision's own.
    EXPECT_TRUE(keyboard().shown());
    EXPECT_EQ(
        lines(), (QStringList { "show (test button)", "show (test button)", "show failed: TabTip missing" }));
}

TEST_F(TouchKeyboardChannelTest, BindKeepsEachSettingsAndHandsTheHostOneHandler)
{
    EXPECT_EQ(keyboard().mode(), "touch");
    keyboard().setChannel(&host);
    EXPECT_FALSE(host.handler) << "the runner's calls wait for bind";
    // Set before `bind`, so the mode read afterwards shows that binding picks up the value already
    // in the settings.
    settings->setTouchKeyboard("always");
    keyboard().bind(settings.get());
    EXPECT_TRUE(keyboard().bound());
    EXPECT_TRUE(host.handler);
    EXPECT_EQ(keyboard().mode(), "always");

    // The second settings object gets a store and directory of its own, so its "off" cannot
    // overwrite the "always" saved by the first.
    SafePrefsStore::Options options;
    QTemporaryDir otherDir;
    options.directory = [dir = otherDir.path()] { return dir; };
    SafePrefsStore otherStore(std::move(options));
    std::shared_ptr<Settings> other = await(Settings::load(&otherStore));
    other->setTouchKeyboard("off");
    keyboard().bind(other.get());
    EXPECT_EQ(keyboard().mode(), "off");
    // `other` and its store end with this test body, while the keyboard runs on until the
    // fixture's destructor; binding back keeps it off settings that are gone.
    keyboard().bind(settings.get());
}

TEST_F(TouchKeyboardChannelTest, InsetTurnsPhysicalPixelsIntoLogicalOnesPastHalfAPixel)
{
    TouchKeyboard& kb = wired();
    // The spy has to exist before the first message, or the change to 200 would go uncounted.
    QSignalSpy changes(&kb, &TouchKeyboard::insetChanged);

    host.send("inset", QVariantMap { { "bottom", 300 } });
    EXPECT_DOUBLE_EQ(kb.inset(), 200);
    EXPECT_DOUBLE_EQ(kb.rawInset(), 300);
    EXPECT_EQ(screens.reveals, 1);

    // 300.6 / 1.5 is 200.4, only 0.4 from the present inset, so neither the value nor the scroll
    // position moves. Tiny changes from the host would otherwise make the page jitter.
    host.send("inset", QVariantMap { { "bottom", 300.6 } });
    EXPECT_DOUBLE_EQ(kb.inset(), 200) << "200.4 is under half a pixel away";
    EXPECT_EQ(screens.reveals, 1);

    host.send("inset", QVariantMap { { "bottom", 0 } });
    EXPECT_DOUBLE_EQ(kb.inset(), 0);
    EXPECT_EQ(screens.reveals, 1) << "a keyboard that went needs no scrolling";
    // The skipped message gave no signal: only 200 and 0 were announced. The size is asserted
    // because the next lines index into the list.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_DOUBLE_EQ(changes[0][0].toDouble(), 200);
    EXPECT_DOUBLE_EQ(changes[1][0].toDouble(), 0);
}

TEST_F(TouchKeyboardChannelTest, InsetWithoutARatioOrWithoutAMapOrANumber)
{
    TouchKeyboard& kb = wired();
    // A ratio of 0 would otherwise be divided by.
    screens.ratio = 0;
    host.send("inset", QVariantMap { { "bottom", 250 } });
    EXPECT_DOUBLE_EQ(kb.inset(), 250) << "a ratio not above 0 leaves the raw value";

    host.send("inset", QStringLiteral("not a map"));
    EXPECT_DOUBLE_EQ(kb.inset(), 0) << "arguments that are no map read as an empty one";

    host.send("inset", QVariantMap { { "bottom", 120 } });
    // The text is rejected before anything is stored, so both the raw and the logical value stay
    // at 120 from the message before.
    EXPECT_THROW(host.send("inset", QVariantMap { { "bottom", "high" } }), AppError);
    EXPECT_DOUBLE_EQ(kb.inset(), 120);
    EXPECT_DOUBLE_EQ(kb.rawInset(), 120);

    keyboard().setScreens(nullptr);
    host.send("inset", QVariantMap { { "bottom", 90 } });
    EXPECT_DOUBLE_EQ(kb.inset(), 90) << "without a window the ratio is 1";
}

TEST_F(TouchKeyboardChannelTest, TheRunnersLinesGoToTheLogAndOtherMethodsAreIgnored)
{
    wired();
    host.send("log", QVariantMap { { "text", "TabTip not found, using osk" } });
    // An invalid variant has no text to log, and is written as the word "null" instead of being
    // dropped.
    host.send("log", QVariant());
    // Carries the same map an inset message would, so an inset of 0 afterwards shows that the
    // method's name decides, not the arguments.
    host.send("resize", QVariantMap { { "bottom", 300 } });
    EXPECT_DOUBLE_EQ(keyboard().inset(), 0);
    EXPECT_EQ(lines(), (QStringList { "TabTip not found, using osk", "null" }));
}

TEST_F(TouchKeyboardChannelTest, DecisionsWithoutAFieldHideAShownKeyboard)
{
    TouchKeyboard& kb = wired();
    QSignalSpy decided(&kb, &TouchKeyboard::decided);
    await(kb.showNow());
    kb._decide(std::nullopt);
    EXPECT_FALSE(kb.shown());
    // The keyboard is already down, so this decision is announced through `decided` but sends no
    // second hide and logs nothing.
    kb._decide(std::nullopt);
    EXPECT_EQ(decided.size(), 2);

    settings->setTouchKeyboard("off");
    // The test button ignores the mode and shows the keyboard even when it is off; the next
    // decision takes it down again, with "off" as the logged reason.
    await(kb.showNow());
    kb._decide(true);
    EXPECT_FALSE(kb.shown());
    EXPECT_EQ(lines(),
        (QStringList { "show (test button)", "hide (left the field)", "show (test button)", "hide (off)" }));
    EXPECT_EQ(host.calls, (QStringList { "show", "hide", "show", "hide" }));
}

TEST_F(TouchKeyboardChannelTest, AFailedHideIsLoggedAndTheKeyboardCountsAsDown)
{
    TouchKeyboard& kb = wired();
    host.failing.insert("hide", "no window");
    await(kb.showNow());
    kb._decide(std::nullopt);
    // The keyboard counts as down once decided, whatever the host answers; the failure is only
    // logged, after the decision's line.
    EXPECT_FALSE(kb.shown());
    EXPECT_EQ(
        lines(), (QStringList { "show (test button)", "hide (left the field)", "hide failed: no window" }));
}

TEST_F(TouchKeyboardChannelTest, KeypadNodesLeaveTheSetWhenTheyGo)
{
    auto node = std::make_unique<QObject>();
    TouchKeyboard::FocusNodes& nodes = keyboard().keypadFocusNodes();
    nodes.insert(node.get());
    // A second insert of the same node adds nothing to undo: the single `remove` below is enough.
    nodes.insert(node.get());
    EXPECT_TRUE(nodes.contains(node.get()));
    nodes.remove(node.get());
    EXPECT_FALSE(nodes.contains(node.get()));
    nodes.insert(node.get());
    // Destroying the node takes it out of the set without a `remove`, so the set never holds a
    // dangling pointer to it.
    node.reset();
    EXPECT_TRUE(nodes.isEmpty());
}

TEST_F(TouchKeyboardChannelTest, StopTakesTheHooksAndTheKeyboardAway)
{
    TouchKeyboard& kb = wired();
    host.send("inset", QVariantMap { { "bottom", 300 } });
    await(kb.showNow());
    // A shown keyboard is hidden through the host before the connection goes, which is why `hide`
    // is in the host's calls although its handler is empty afterwards.
    kb.stop();
    EXPECT_FALSE(kb.shown());
    EXPECT_FALSE(kb.bound());
    EXPECT_DOUBLE_EQ(kb.inset(), 0);
    EXPECT_FALSE(host.handler);
    EXPECT_EQ(host.calls, (QStringList { "show", "hide" }));
}

} // namespace
} // namespace tavlo
