/*
 * Drives the touch keyboard host through showing, hiding, measuring and release without real
 * waiting. In the fixture's tests a Script says how the keyboard behaves, make() builds a host
 * over it with FakeTimers, and the test fires the pending timers by hand. Log lines and insets
 * travel over the channel and arrive on a later event loop turn, so they are compared after
 * deliver() or a spin. The script is shared with the backend and outlives the host, which lets a
 * test read the recorded calls after the release.
 */
#include "runner/touch_keyboard_host.h"

#include "support/test_support.h"
#include "tavlo/devices/touch_keyboard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tavlo;
using namespace tavlo::runner;

namespace {

// The timers as a list of what is pending; a test fires them in turn.
class FakeTimers : public TouchKeyboardHost::Timers {
public:
    void setFired(Fired fired) override { _fired = std::move(fired); }
    // A second start of the same id replaces the pending delay, so the map holds at most one entry
    // for each timer.
    void start(int id, int ms) override { pending[id] = ms; }
    void stop(int id) override { pending.remove(id); }
    bool fire(int id)
    {
        if (!pending.contains(id))
            return false;
        // Taken out before the callback runs, because the host may start the same timer again from
        // inside it; removing it afterwards would drop that new start and end the steps early.
        pending.remove(id);
        if (_fired)
            _fired(id);
        // True says that a timer was pending, whatever the callback did, so loops of the form
        // while (fire(id)) run until the host stops starting it.
        return true;
    }
    // Timer id to delay in milliseconds. No time passes here; the tests read the delay to tell
    // which path the host took.
    QMap<int, int> pending;

private:
    Fired _fired;
};

// A scripted keyboard: what is visible where, which calls fail; every call is recorded.
struct Script {
    // False plays a system without the pane interface: hasPane() says so and paneRect is withheld
    // even if it is set.
    bool pane = true;
    std::optional<QRect> paneRect;
    std::optional<QRect> touchWindow;
    // Each toggle answers the next code (then 0); `onToggle` may bring the keyboard up.
    QList<TouchKeyboardBackend::Result> toggles;
    std::function<void()> onToggle;
    QString path = QStringLiteral("C:/Program Files/Common Files/microsoft shared/ink/TabTip.exe");
    bool present = true;
    bool starts = true;
    // True once startFallback() succeeded, or set by a test to play a fall-back window the user
    // opened.
    bool fallbackExists = false;
    std::optional<QRect> fallbackRect;
    bool fallbackStarts = true;
    QStringList calls;
    // Borrowed from the host, which registers itself through setEvents and clears the pointer on
    // release; tests call it to play the pane's notices.
    TouchKeyboardBackend::Events* events = nullptr;
};

class ScriptedKeyboard : public TouchKeyboardBackend {
public:
    // Shares the script instead of copying it, so a test can change the keyboard's behaviour
    // between two host calls.
    explicit ScriptedKeyboard(std::shared_ptr<Script> script)
        : _s(std::move(script))
    {
    }
    Names names() const override
    {
        // The log lines are built from the first four, as in "osk: could not start osk.exe"; the
        // last two are what state() gives under "keyboard".
        return { QStringLiteral("tabtip"), QStringLiteral("TabTip.exe"), QStringLiteral("osk"),
            QStringLiteral("osk.exe"), QStringLiteral("TabTip"), QStringLiteral("osk") };
    }
    void setEvents(Events* events) override { _s->events = events; }
    bool hasPane() const override { return _s->pane; }
    std::optional<QRect> paneRect() override { return _s->pane ? _s->paneRect : std::nullopt; }
    std::optional<QRect> touchKeyboardWindow() override { return _s->touchWindow; }
    Result toggleTouchKeyboard() override
    {
        _s->calls << QStringLiteral("toggle");
        // The code is taken before onToggle runs, and onToggle runs for a failing code too, so the
        // answer and the effect of a toggle are scripted independently.
        const Result result = _s->toggles.isEmpty() ? 0 : _s->toggles.takeFirst();
        if (_s->onToggle)
            _s->onToggle();
        return result;
    }
    QString touchKeyboardPath() override { return _s->path; }
    bool programPresent(const QString&) override { return _s->present; }
    bool startProgram(const QString& path) override
    {
        _s->calls << QStringLiteral("start ") + path;
        return _s->starts;
    }
    bool fallbackExists() override { return _s->fallbackExists; }
    std::optional<QRect> fallbackWindow() override
    {
        // A window that is gone has no rectangle, even if the script still holds one from before.
        return _s->fallbackExists ? _s->fallbackRect : std::nullopt;
    }
    bool startFallback() override
    {
        _s->calls << QStringLiteral("start osk");
        // A refused start is still recorded in calls but leaves no window, so the host has nothing
        // to measure or close.
        if (_s->fallbackStarts)
            _s->fallbackExists = true;
        return _s->fallbackStarts;
    }
    void closeFallback() override
    {
        _s->calls << QStringLiteral("close osk");
        _s->fallbackExists = false;
    }

private:
    std::shared_ptr<Script> _s;
};

// A main window whose view reaches the screen's bottom: 1000 x 700 at (0, 100) on the offscreen
// screen, its view the whole client area.
class TouchKeyboardHostTest : public ::testing::Test {
protected:
    TouchKeyboardHostTest()
    {
        // The window takes ownership of the label. Nothing else shares the client area, so the
        // label's bottom edge is the window's.
        window.setCentralWidget(new QLabel(QStringLiteral("content")));
        window.setGeometry(0, 100, 1000, 700);
        window.show();
        // Sorts what the host sends into lines and insets. It stays on the channel until somebody
        // else sets a handler, as the policy does in the last test.
        channel->setHandler([this](const QString& method, const QVariant& arguments) {
            const QVariantMap map = arguments.toMap();
            if (method == QLatin1String("log"))
                lines << map.value(QStringLiteral("text")).toString();
            else if (method == QLatin1String("inset"))
                insets << map.value(QStringLiteral("bottom")).toDouble();
        });
    }

    // Call it after script has been replaced, since the backend takes the current one. Assigning
    // host builds the new one before the old one is destroyed, and a release clears
    // script->events, so a test that needs the events of a second host on one script resets host
    // first.
    void make()
    {
        auto timers = std::make_unique<FakeTimers>();
        // Kept as a plain pointer because the host takes ownership below; it dangles once the host
        // is reset.
        clock = timers.get();
        host = std::make_unique<TouchKeyboardHost>(
            &window, channel, std::make_unique<ScriptedKeyboard>(script), std::move(timers));
    }

    // What the host sent reaches the handler on a later turn.
    void deliver() { QCoreApplication::sendPostedEvents(); }

    // The view in physical pixels, as the host measures it.
    QRect view() const
    {
        // Follows the window when it moves and scales by the pixel ratio, so expected values built
        // on it hold for ratios other than 1.
        QWidget* v = window.centralWidget();
        const qreal r = v->devicePixelRatioF();
        const QPoint at = v->mapToGlobal(QPoint(0, 0));
        return QRect(qRound(at.x() * r), qRound(at.y() * r), qRound(v->width() * r), qRound(v->height() * r));
    }

    // Fires the show step until none is pending; how many fired.
    int runSteps()
    {
        // Ends by itself because the host starts the step timer again just while a step is left.
        int fired = 0;
        while (clock->fire(TouchKeyboardHost::showStepTimer))
            ++fired;
        return fired;
    }

    // Declared before host, so the host, which is given this window's address, is destroyed first.
    QMainWindow window;
    std::shared_ptr<TouchKeyboardHostChannel> channel = std::make_shared<TouchKeyboardHostChannel>();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    FakeTimers* clock = nullptr;
    std::unique_ptr<TouchKeyboardHost> host;
    QStringList lines;
    QList<double> insets;
};

} // namespace

// One "show" run to its end, every step's timer fired in turn.
TEST_F(TouchKeyboardHostTest, ShowStepsTable)
{
    using R = TouchKeyboardBackend::Result;
    // The call recorded when the program is started, built from the default path that each row's
    // fresh Script has.
    const QString program = QStringLiteral("start ") + Script().path;
    // One row: how the keyboard behaves, then what must be seen. With the defaults toggles
    // succeed, the program starts and nothing appears, so a row names just what differs.
    struct Case {
        const char* what;
        bool upAtStart = false;
        // The toggle (1st, 2nd) after which the keyboard is up; 0: never.
        int upAtToggle = 0;
        // Codes for the first and second toggle in turn; a toggle beyond the list answers 0, which
        // counts as success.
        QList<R> toggles;
        bool present = true;
        bool starts = true;
        bool userFallback = false;
        bool fallbackStarts = true;
        QStringList lines;
        QStringList calls;
        QString method;
        bool fallbackStarted = false;
        // The delay left on the measure timer at the end, 0 if none is pending: 700 after the host
        // started the fall-back itself, 400 when it found one already open.
        int measureMs = 0;
    };
    // In the "not shown" lines, 16 is the end of the full timeline and 99 stands where the program
    // was missing or refused, which cuts the waiting short. A good first toggle gets no line of
    // its own, while a failing one is logged with its code. A missing program leaves no "start"
    // call, whereas a refusing one does, because it was tried.
    const Case cases[] = {
        { .what = "already visible: no step, no line", .upAtStart = true },
        { .what = "up within 300 ms of the first toggle",
            .upAtToggle = 1,
            .lines = { QStringLiteral("tabtip: shown (step 1)") },
            .calls = { QStringLiteral("toggle") },
            .method = QStringLiteral("tabtip") },
        { .what = "toggle failing and the program missing",
            .toggles = { R(0x80070002) },
            .present = false,
            .lines = { QStringLiteral("tabtip: toggle 0x80070002, starting TabTip.exe"),
                QStringLiteral("tabtip: TabTip.exe missing or refused to start"),
                QStringLiteral("tabtip: not shown after 99 steps, using osk") },
            .calls = { QStringLiteral("toggle"), QStringLiteral("start osk") },
            .method = QStringLiteral("osk"),
            .fallbackStarted = true,
            .measureMs = 700 },
        { .what = "the program refusing to start after a good toggle",
            .starts = false,
            .lines = { QStringLiteral("tabtip: TabTip.exe missing or refused to start"),
                QStringLiteral("tabtip: not shown after 99 steps, using osk") },
            .calls = { QStringLiteral("toggle"), program, QStringLiteral("start osk") },
            .method = QStringLiteral("osk"),
            .fallbackStarted = true,
            .measureMs = 700 },
        { .what = "nothing comes up",
            .lines = { QStringLiteral("tabtip: not shown after 16 steps, using osk") },
            .calls
            = { QStringLiteral("toggle"), program, QStringLiteral("toggle"), QStringLiteral("start osk") },
            .method = QStringLiteral("osk"),
            .fallbackStarted = true,
            .measureMs = 700 },
        { .what = "up after the second toggle",
            .upAtToggle = 2,
            .lines = { QStringLiteral("tabtip: shown (step 14)") },
            .calls = { QStringLiteral("toggle"), program, QStringLiteral("toggle") },
            .method = QStringLiteral("tabtip") },
        { .what = "the second toggle failing, and osk.exe not starting",
            .toggles = { 0, R(0x8000FFFF) },
            .fallbackStarts = false,
            .lines = { QStringLiteral("tabtip: toggle after start 0x8000FFFF"),
                QStringLiteral("tabtip: not shown after 16 steps, using osk"),
                QStringLiteral("osk: could not start osk.exe") },
            .calls
            = { QStringLiteral("toggle"), program, QStringLiteral("toggle"), QStringLiteral("start osk") },
            .method = QStringLiteral("osk") },
        { .what = "the user's own osk already open",
            .toggles = { TouchKeyboardBackend::failed },
            .present = false,
            .userFallback = true,
            .lines = { QStringLiteral("tabtip: toggle 0x80004005, starting TabTip.exe"),
                QStringLiteral("tabtip: TabTip.exe missing or refused to start"),
                QStringLiteral("tabtip: not shown after 99 steps, using osk") },
            .calls = { QStringLiteral("toggle") },
            .method = QStringLiteral("osk"),
            .measureMs = 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh script for each row, since recorded calls, a raised pane and unused toggle codes
        // would otherwise carry over.
        script = std::make_shared<Script>();
        script->toggles = c.toggles;
        script->present = c.present;
        script->starts = c.starts;
        script->fallbackExists = c.userFallback;
        script->fallbackStarts = c.fallbackStarts;
        if (c.upAtStart)
            script->paneRect = QRect(0, 700, 1000, 300);
        int toggled = 0;
        // Captures the script as a plain pointer: the script owns this function, and a shared
        // pointer inside it would keep the script alive for good. The count is raised before it is
        // compared, so the first toggle is 1 and upAtToggle 0 matches none.
        script->onToggle = [&toggled, &c, s = script.get()] {
            if (++toggled == c.upAtToggle)
                s->paneRect = QRect(0, 700, 1000, 300);
        };
        lines.clear();
        make();
        host->show();
        runSteps();
        // The lines are still queued at this point; comparing them sooner would find the list
        // empty.
        deliver();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(script->calls, c.calls);
        EXPECT_EQ(host->method(), c.method);
        EXPECT_EQ(host->fallbackStarted(), c.fallbackStarted);
        EXPECT_EQ(clock->pending.value(TouchKeyboardHost::measureTimer, 0), c.measureMs);
        // Released before the next row and before toggled, which onToggle refers to, goes out of
        // scope.
        host.reset();
        script->onToggle = {};
    }
}

TEST_F(TouchKeyboardHostTest, NothingComingUpRunsTheWholeTimelineThenTheFallBack)
{
    make();
    // QRect::bottom() is the last row inside, hence the + 1. At a pixel ratio of 1 the view covers
    // rows 100 to 799, so the keyboard starts at 800 - 250 = 550 and the inset is 250.
    script->fallbackRect = QRect(view().left(), view().bottom() + 1 - 250, view().width(), 250);
    host->show();
    // Toggle at once; the program 300 ms later; waits; the second toggle; the fall-back.
    QList<int> stepsSeen;
    while (clock->pending.contains(TouchKeyboardHost::showStepTimer)) {
        // Read before firing, so the list holds the step each timer was waiting on. The jump from
        // 1 to 10 is where the program is started.
        stepsSeen << host->step();
        clock->fire(TouchKeyboardHost::showStepTimer);
    }
    EXPECT_EQ(stepsSeen, QList<int>({ 1, 10, 11, 12, 13, 14, 15, 16 }));
    EXPECT_EQ(script->calls,
        QStringList({ QStringLiteral("toggle"), QStringLiteral("start ") + script->path,
            QStringLiteral("toggle"), QStringLiteral("start osk") }));
    deliver();
    EXPECT_EQ(lines, QStringList({ QStringLiteral("tabtip: not shown after 16 steps, using osk") }));
    // Starting the fall-back sends no inset yet; its window is measured when the measure timer
    // fires.
    EXPECT_TRUE(insets.isEmpty());
    ASSERT_TRUE(clock->fire(TouchKeyboardHost::measureTimer));
    deliver();
    EXPECT_EQ(insets, QList<double>({ 250.0 }));
}

TEST_F(TouchKeyboardHostTest, AfterOneFallBackShowGoesStraightToItAndStateSaysSo)
{
    script->present = false;
    // A failing toggle and a missing program leave no step to wait for, so show() reaches the
    // fall-back before it returns and no timer needs firing.
    script->toggles = { TouchKeyboardBackend::failed };
    make();
    host->show();
    // Closes the fall-back, so the next show has to start it again instead of finding it open.
    host->hide();
    script->calls.clear();
    lines.clear();
    // Lines from the first show are still queued; they are delivered and then dropped, so the
    // check further down sees just the later shows.
    deliver();
    lines.clear();

    // Started again, then reused while its window is there.
    host->show();
    EXPECT_EQ(script->calls, QStringList({ QStringLiteral("start osk") }));
    EXPECT_EQ(clock->pending.value(TouchKeyboardHost::measureTimer), 700);
    // The window from the last show is still there, so no second start is recorded and the shorter
    // delay of 400 applies.
    host->show();
    EXPECT_EQ(script->calls, QStringList({ QStringLiteral("start osk") }));
    EXPECT_EQ(clock->pending.value(TouchKeyboardHost::measureTimer), 400);
    deliver();
    EXPECT_TRUE(lines.isEmpty());

    const QVariantMap state = host->state();
    EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QStringLiteral("osk"));
    EXPECT_TRUE(state.value(QStringLiteral("osk")).toBool());
    // The script sets no fallbackRect here, so an existing fall-back counts as visible without a
    // known rectangle.
    EXPECT_TRUE(state.value(QStringLiteral("visible")).toBool());
    EXPECT_FALSE(state.value(QStringLiteral("tabtip")).toBool());
}

TEST_F(TouchKeyboardHostTest, HideClosesTheFallBackItStartedButNotOneTheUserOpened)
{
    script->present = false;
    script->toggles = { TouchKeyboardBackend::failed };
    make();
    host->show();
    ASSERT_TRUE(host->fallbackStarted());
    host->hide();
    EXPECT_TRUE(script->calls.endsWith(QStringLiteral("close osk")));
    EXPECT_FALSE(host->fallbackStarted());

    // The user's own: found, measured, never closed (not by hide, not by the release).
    script->calls.clear();
    // Set directly, with no start recorded, which is how a window opened by the user looks to the
    // host.
    script->fallbackExists = true;
    host->show();
    EXPECT_FALSE(host->fallbackStarted());
    EXPECT_EQ(clock->pending.value(TouchKeyboardHost::measureTimer), 400);
    host->hide();
    // The release closes a fall-back of the host's own, so this path has to make the same
    // distinction as hide().
    host.reset();
    EXPECT_FALSE(script->calls.contains(QStringLiteral("close osk")));
    EXPECT_TRUE(script->fallbackExists);
}

TEST_F(TouchKeyboardHostTest, HideTogglesAtMostThreeTimesThenSaysItIsStillUp)
{
    script->paneRect = QRect(0, 700, 1000, 300);
    // No onToggle is set, so the pane stays up whatever the codes say. The failing second toggle
    // uses up one of the three tries like the others.
    script->toggles = { 0, TouchKeyboardBackend::failed, 0 };
    make();
    host->hide();
    while (clock->fire(TouchKeyboardHost::hideStepTimer)) { }
    deliver();
    EXPECT_EQ(lines,
        QStringList({ QStringLiteral("tabtip: hide toggle 1 0x00000000"),
            QStringLiteral("tabtip: hide toggle 2 0x80004005"),
            QStringLiteral("tabtip: hide toggle 3 0x00000000"),
            QStringLiteral("tabtip: still up after 3 toggles") }));
    EXPECT_EQ(script->calls.count(QStringLiteral("toggle")), 3);
}

TEST_F(TouchKeyboardHostTest, HideThatGetsItDownSaysHowManyTogglesItTook)
{
    script->paneRect = QRect(0, 700, 1000, 300);
    script->toggles = { 0, 0 };
    int toggled = 0;
    script->onToggle = [&toggled, s = script.get()] {
        // The first toggle reports success but leaves the pane up, so the host has to look at the
        // pane and not trust the code.
        if (++toggled == 2)
            s->paneRect.reset();
    };
    make();
    host->hide();
    while (clock->fire(TouchKeyboardHost::hideStepTimer)) { }
    deliver();
    // The lines before it report the single toggles, so just the last one is compared.
    EXPECT_EQ(lines.last(), QStringLiteral("tabtip: hidden after 2 toggle(s)"));
    // A hide while nothing is up toggles nothing and says nothing.
    lines.clear();
    host->hide();
    deliver();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(toggled, 2);
}

TEST_F(TouchKeyboardHostTest, AHideOrAShowingPaneEndsTheShowSteps)
{
    make();
    host->show();
    ASSERT_TRUE(clock->pending.contains(TouchKeyboardHost::showStepTimer));
    host->hide();
    EXPECT_FALSE(clock->pending.contains(TouchKeyboardHost::showStepTimer));

    host->show();
    ASSERT_TRUE(clock->pending.contains(TouchKeyboardHost::showStepTimer));
    // Set before the notice, so the host finds the same rectangle whether it uses the argument or
    // asks the keyboard.
    script->paneRect = QRect(0, 700, 1000, 300);
    script->events->paneShowing(*script->paneRect);
    EXPECT_FALSE(clock->pending.contains(TouchKeyboardHost::showStepTimer));
    deliver();
    // The hide measured first (the first measurement is always sent), then the pane.
    EXPECT_EQ(insets, QList<double>({ 0.0, double(view().top() + view().height() - 700) }));
    // The pane is gone before the notice is given, so a measurement made during the notice finds
    // nothing and the inset falls back to 0.
    script->paneRect.reset();
    script->events->paneHiding();
    deliver();
    EXPECT_EQ(insets.last(), 0.0);
}

// A keyboard that draws itself some time after the show toggle, with a hide in between (the
// policy changed its mind, or the setting went to "off"): it is taken down when it comes, by its
// pane's notice or by the hide steps looking again; one that never comes is not toggled.
TEST_F(TouchKeyboardHostTest, AKeyboardThatComesUpAfterTheHideIsTakenDown)
{
    for (const bool notice : { true, false }) {
        SCOPED_TRACE(notice ? "pane notice" : "hide steps look again");
        // Both rounds use the same script, so the pane, the calls and the toggle effect of the
        // round before are cleared.
        script->paneRect.reset();
        script->calls.clear();
        script->onToggle = {};
        make();
        host->show();
        ASSERT_EQ(script->calls, QStringList({ QStringLiteral("toggle") }));
        host->hide();
        // Nothing is up yet, so the hide toggles nothing: a toggle now could bring up the very
        // keyboard it is meant to take down. The single call is the one from show().
        EXPECT_EQ(script->calls.count(QStringLiteral("toggle")), 1);
        // Put in place before the keyboard appears, because the notice below toggles at once and
        // that toggle has to take the pane away.
        script->onToggle = [s = script.get()] { s->paneRect.reset(); };
        script->paneRect = QRect(0, 700, 1000, 300);
        if (notice)
            script->events->paneShowing(*script->paneRect);
        else
            ASSERT_TRUE(clock->fire(TouchKeyboardHost::hideStepTimer));
        EXPECT_EQ(script->calls.count(QStringLiteral("toggle")), 2);
        // The steps still pending find the pane gone and toggle no more; a third toggle would
        // bring the keyboard back.
        while (clock->fire(TouchKeyboardHost::hideStepTimer)) { }
        EXPECT_FALSE(script->paneRect.has_value());
        EXPECT_EQ(script->calls.count(QStringLiteral("toggle")), 2);
    }
    // Never coming: the hide steps look a few times and stop, toggling nothing.
    script->calls.clear();
    make();
    host->show();
    host->hide();
    int looks = 0;
    // Counts the looks made without any toggle; they stop at the same limit that bounds the
    // toggles, so an absent keyboard does not keep the timer going.
    while (clock->fire(TouchKeyboardHost::hideStepTimer))
        ++looks;
    EXPECT_EQ(looks, TouchKeyboardHost::hideToggles);
    EXPECT_EQ(script->calls, QStringList({ QStringLiteral("toggle") }));
}

// The state names the keyboard that runs as the user knows it, for the keyboard test's message.
TEST_F(TouchKeyboardHostTest, StateNamesTheKeyboardThatRuns)
{
    script->present = false;
    script->toggles = { TouchKeyboardBackend::failed };
    make();
    // Before a show has run, the touch keyboard is named; the name changes once the host has gone
    // over to the fall-back.
    EXPECT_EQ(host->state().value(QStringLiteral("keyboard")).toString(), QStringLiteral("TabTip"));
    host->show();
    EXPECT_EQ(host->state().value(QStringLiteral("keyboard")).toString(), QStringLiteral("osk"));
}

TEST_F(TouchKeyboardHostTest, StateBeforeAnyShow)
{
    make();
    const QVariantMap state = host->state();
    // Compares the whole map, so a key added to or dropped from state() has to be changed here
    // too.
    EXPECT_EQ(state,
        (QVariantMap { { QStringLiteral("visible"), false }, { QStringLiteral("method"), QString() },
            { QStringLiteral("paneApi"), true }, { QStringLiteral("tabtip"), true },
            { QStringLiteral("osk"), false }, { QStringLiteral("inset"), 0.0 },
            { QStringLiteral("keyboard"), QStringLiteral("TabTip") } }));
    // An unknown method answers no value, which the channel turns into a failed call for whoever
    // asked.
    EXPECT_FALSE(host->handleCall(QStringLiteral("resize")).has_value());
}

TEST_F(TouchKeyboardHostTest, WithoutAPaneTheTouchKeyboardsWindowIsMeasured)
{
    script->pane = false;
    make();
    // The window reaches far below the view: 500 rows down in a view of 700 leaves an inset of
    // 200, not the window's height of 900.
    script->onToggle = [this] { script->touchWindow = QRect(view().left(), view().top() + 500, 400, 900); };
    host->show();
    runSteps();
    deliver();
    EXPECT_EQ(lines, QStringList({ QStringLiteral("tabtip: shown (step 1)") }));
    host->updateInset();
    deliver();
    // The exact list also rules out a 0 sent while the window was still coming up.
    EXPECT_EQ(insets, QList<double>({ double(view().height() - 500) }));
}

TEST(TouchKeyboardHostInset, IsAPureFunctionOfBothRectangles)
{
    // A view of 1000 x 600 at (100, 90): its third ends at 290, its bottom edge at 690.
    const QRect view(100, 90, 1000, 600);
    // The inset runs from the keyboard's top to the view's bottom, and is 0 unless the two overlap
    // sideways and that top lies below the view's third and above its bottom. For a top at 390 it
    // is 690 - 390 = 300. A keyboard 100 wide from 0 ends at column 99, just short of the view at
    // 100; one column more and it counts, giving 690 - 500 = 190.
    struct Case {
        const char* what;
        std::optional<QRect> keyboard;
        double inset;
    };
    const Case cases[] = {
        { "docked, 300 high, reaching the view's bottom", QRect(0, 390, 1920, 300), 300.0 },
        { "docked below the view's bottom", QRect(0, 700, 1920, 300), 0.0 },
        { "beside the view", QRect(1100, 500, 400, 190), 0.0 },
        { "ending where the view begins", QRect(0, 500, 100, 190), 0.0 },
        { "overlapping one pixel on the left", QRect(0, 500, 101, 190), 190.0 },
        { "its top exactly at the third", QRect(100, 290, 1000, 400), 0.0 },
        { "its top a pixel below the third", QRect(100, 291, 1000, 400), 399.0 },
        { "its top at the view's bottom", QRect(100, 690, 1000, 100), 0.0 },
        { "none", std::nullopt, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchKeyboardHost::insetFor(view, c.keyboard), c.inset) << c.what;
    // The third truncates: a view 100 high at 0 has its third at 33.
    EXPECT_EQ(TouchKeyboardHost::insetFor(QRect(0, 0, 10, 100), QRect(0, 34, 10, 66)), 66.0);
    // A top exactly on the truncated third still gives 0, while one pixel lower gives 100 - 34 =
    // 66.
    EXPECT_EQ(TouchKeyboardHost::insetFor(QRect(0, 0, 10, 100), QRect(0, 33, 10, 67)), 0.0);
}

TEST_F(TouchKeyboardHostTest, TheSameInsetIsSentOnceAndAMoveMeasuresAgain)
{
    make();
    // Placed once and left there while the window moves, so the change in the inset comes from the
    // view alone.
    const QRect keyboard(0, view().top() + view().height() - 300, 2000, 300);
    script->paneRect = keyboard;
    script->events->paneShowing(keyboard);
    // The repeated notice gives the same height, and the list below shows that it was sent once.
    script->events->paneShowing(keyboard);
    deliver();
    EXPECT_EQ(insets, QList<double>({ 300.0 }));

    // The window moves 40 pixels up: its view's bottom is 40 pixels nearer the keyboard's top.
    const int ratio = qRound(window.devicePixelRatioF());
    window.move(window.pos() - QPoint(0, 40));
    // The move reaches the host through the event loop, so the test spins until the second inset
    // has come instead of calling a measurement itself.
    ASSERT_TRUE(tavlo::test::spinUntil([&] { return insets.size() == 2; }));
    // The move is in logical pixels and the inset in physical ones, hence the ratio; at 1 it is
    // 300 - 40 = 260.
    EXPECT_EQ(insets.last(), 300.0 - 40 * ratio);
}

TEST_F(TouchKeyboardHostTest, TheChannelCarriesTheCallsAndFailsOnceTheHostIsGone)
{
    make();
    const QVariantMap state = tavlo::test::await(channel->call(QStringLiteral("state")));
    EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QString());
    // The missing answer of handleCall for an unknown method arrives here as an exception from the
    // awaited call.
    EXPECT_THROW(tavlo::test::await(channel->call(QStringLiteral("resize"))), std::exception);
    EXPECT_TRUE(tavlo::test::await(channel->call(QStringLiteral("hide"))).isEmpty());

    // The channel is shared and outlives the host, so it has to stop serving and fail later calls
    // instead of reaching a host that is gone.
    host.reset();
    EXPECT_FALSE(channel->serving());
    try {
        tavlo::test::await(channel->call(QStringLiteral("show")));
        ADD_FAILURE() << "a call after the release answered";
    } catch (const std::exception& e) {
        // The message has to hold the channel's name, so a failed call can be traced to this
        // channel.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(KeyboardChannel::name), -1) << e.what();
    }
}

TEST_F(TouchKeyboardHostTest, TheReleaseClosesTheFallBackItStartedAndClearsTheInset)
{
    script->present = false;
    script->toggles = { TouchKeyboardBackend::failed };
    script->fallbackRect = QRect(0, view().top() + view().height() - 250, 1000, 250);
    make();
    host->show();
    ASSERT_TRUE(clock->fire(TouchKeyboardHost::measureTimer));
    deliver();
    ASSERT_EQ(insets, QList<double>({ 250.0 }));
    // Starts the measure timer again, so the release happens with a measurement still pending.
    host->show();
    TouchKeyboardBackend::Events* events = script->events;
    ASSERT_NE(events, nullptr);
    host.reset();
    EXPECT_TRUE(script->calls.endsWith(QStringLiteral("close osk")));
    EXPECT_FALSE(script->fallbackExists);
    // The backend's events pointer is cleared; left set, a late pane notice would call into a
    // destroyed host.
    EXPECT_EQ(script->events, nullptr);
    // The closing inset is queued during the release and reaches the handler after the host is
    // gone, so the view gets its full height back.
    deliver();
    EXPECT_EQ(insets.last(), 0.0);
}

TEST(TouchKeyboardHostOffscreen, WithoutADisplayTheStepsRunToTheFallBackAtOnceAndSayIt)
{
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("content")));
    window.show();
    auto channel = std::make_shared<TouchKeyboardHostChannel>();
    QStringList lines;
    channel->setHandler([&lines](const QString& method, const QVariant& arguments) {
        if (method == QLatin1String("log"))
            lines << arguments.toMap().value(QStringLiteral("text")).toString();
    });
    // Uses the platform's own backend and the host's default timers. The show call below is
    // answered with all four lines already out, so no timed step lies between the first toggle and
    // the fall-back.
    TouchKeyboardHost host(&window, channel, makeTouchKeyboardBackend(&window));
    tavlo::test::await(channel->call(QStringLiteral("show")));
    EXPECT_EQ(lines,
        QStringList(
            { QStringLiteral("matchbox-daemon: toggle 0x80004005, starting matchbox-keyboard --daemon"),
                QStringLiteral("matchbox-daemon: matchbox-keyboard --daemon missing or refused to start"),
                QStringLiteral("matchbox-daemon: not shown after 99 steps, using matchbox-window"),
                QStringLiteral("matchbox-window: could not start matchbox-keyboard --xid") }));
    const QVariantMap state = tavlo::test::await(channel->call(QStringLiteral("state")));
    EXPECT_FALSE(state.value(QStringLiteral("visible")).toBool());
    EXPECT_FALSE(state.value(QStringLiteral("paneApi")).toBool());
    // The method reads "osk" although the lines call the fall-back matchbox-window, and it is set
    // even though that program could not start.
    EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QStringLiteral("osk"));
    // Nothing pending: a second show tries the fall-back alone.
    lines.clear();
    tavlo::test::await(channel->call(QStringLiteral("show")));
    EXPECT_EQ(
        lines, QStringList({ QStringLiteral("matchbox-window: could not start matchbox-keyboard --xid") }));
}

TEST_F(TouchKeyboardHostTest, TheKeyboardPolicyReachesTheHostThroughTheRunnersChannel)
{
    // Sends the host straight to the fall-back, so the measure timer is the one timer this test
    // has to fire.
    script->present = false;
    script->toggles = { TouchKeyboardBackend::failed };
    script->fallbackRect = QRect(0, view().top() + view().height() - 250, 1000, 250);
    make();
    // As the program's entry hands it on: each policy made afterwards starts with it.
    TouchKeyboard::setRunnerChannel(channel);
    {
        TouchKeyboard policy;
        // The policy took the channel when it was made, which is why setRunnerChannel has to come
        // before it.
        ASSERT_EQ(policy.channel(), channel.get());
        QList<double> heard;
        QObject::connect(&policy, &TouchKeyboard::insetChanged, [&heard](qreal inset) { heard << inset; });
        policy.bind(nullptr);
        // The call travels through the channel to the host; awaiting it makes sure the fall-back
        // has been started before calls is read.
        tavlo::test::await(policy.showNow());
        EXPECT_TRUE(script->calls.contains(QStringLiteral("start osk")));
        ASSERT_TRUE(clock->fire(TouchKeyboardHost::measureTimer));
        // The policy's own decisions may hide it again at once: the height it heard counts.
        ASSERT_TRUE(tavlo::test::spinUntil([&] { return heard.contains(250.0); }));
        const QVariantMap state = tavlo::test::await(policy.state());
        EXPECT_EQ(state.value(QStringLiteral("method")).toString(), QStringLiteral("osk"));
        // Stopped while the channel and the host are still there, before the policy is destroyed
        // at the end of the block.
        policy.stop();
    }
    // The setting is static and outlives this test; left in place, a policy made later would pick
    // up this fixture's channel.
    TouchKeyboard::setRunnerChannel({});
    // The host's lines went to the policy, not to this test's handler.
    EXPECT_TRUE(lines.isEmpty());
}
