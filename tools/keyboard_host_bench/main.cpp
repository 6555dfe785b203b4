// Times the UI thread's share of the runner's touch keyboard host: the "show" and "hide" calls,
// every show step a timer runs, the inset measurement and "state", beside the floor (the clock
// read around nothing) measured in the same run. First against a keyboard that answers at once
// (the host's own cost), then, when the program runs on an X display (xvfb-run), against the real
// on-screen keyboard: each round makes a fresh host, so it walks the whole timeline (toggle,
// program start, waits, second toggle, fall-back start) and then shows the fall-back again; the
// time from "show" to the keyboard's window shown and measured is given as well.
// Usage: keyboard_host_bench [runs] [rounds] (defaults 2000 and 5).
#include "runner/touch_keyboard_host.h"
#include "tools/support/timing_rows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace tavlo;
using namespace tavlo::runner;

namespace {

// Both readings come from the same running clock, in nanoseconds; dividing by 1e6 gives
// milliseconds with the fraction kept, so 1,500,000 ns becomes 1.5. A startNs of 0 measures from
// the clock's own start.
double msSince(const QElapsedTimer& clock, qint64 startNs)
{
    return double(clock.nsecsElapsed() - startNs) / 1e6;
}

// One sample in milliseconds, the cost of reading the clock included, which is why an empty step
// serves as the floor. Work the step leaves to a timer is not in it; TimedTimers measures that
// when the timer fires.
template <typename F> double timeOnce(F step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return msSince(clock, 0);
}

// Waits while keeping the event loop going: the hosts' timers fire inside these processEvents
// calls. The condition is tested before the deadline, so it is checked at least once and a result
// from the last turn still counts. False means the time ran out.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from taking a whole core while another process, the
        // keyboard, is starting.
        QThread::usleep(200);
    }
    return true;
}

// The window's single-shot timers, with the time each fired step took the UI thread.
class TimedTimers : public TouchKeyboardHost::Timers {
public:
    void setFired(Fired fired) override { _fired = std::move(fired); }
    void start(int id, int ms) override
    {
        // A reference into the hash: operator[] adds a null entry for a new id, and the assignment
        // below fills it. Later starts reuse the timer and its one connection, so a fired step is
        // recorded once.
        QTimer*& timer = _timers[id];
        if (!timer) {
            timer = new QTimer;
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, [this, id] {
                if (!_fired)
                    return;
                // The line below dereferences steps without a check, so it must be set before the
                // first timer can fire; main does that before handing the object to the host.
                const double took = timeOnce([&] { _fired(id); });
                (*steps)[id].push_back(took);
            });
        }
        // Starting a timer that still runs restarts it with the new interval, so an id has at most
        // one shot pending.
        timer->start(ms);
    }
    void stop(int id) override
    {
        // value() gives null for an id that was not started and adds no entry, so stopping it does
        // nothing.
        if (QTimer* timer = _timers.value(id))
            timer->stop();
    }
    // The timers have no parent, so they are freed here. A pending shot goes with its timer, and
    // the lambda's captured this is not used after the object is gone.
    ~TimedTimers() override { qDeleteAll(_timers); }

    // Not owned: milliseconds by timer id, kept in a Figures that main declares before the hosts
    // so that it outlives them.
    std::map<int, std::vector<double>>* steps = nullptr;

private:
    Fired _fired;
    QHash<int, QTimer*> _timers;
};

// A keyboard that never comes up and answers every call at once.
class InstantKeyboard : public TouchKeyboardBackend {
public:
    Names names() const override { return { "tabtip", "TabTip.exe", "osk", "osk.exe", "TabTip", "osk" }; }
    void setEvents(Events*) override { }
    bool hasPane() const override { return true; }
    std::optional<QRect> paneRect() override { return std::nullopt; }
    std::optional<QRect> touchKeyboardWindow() override { return std::nullopt; }
    // A failed toggle, with no pane ever shown, leaves the fall-back as the one keyboard that can
    // come up.
    Result toggleTouchKeyboard() override { return failed; }
    QString touchKeyboardPath() override { return QStringLiteral("TabTip.exe"); }
    bool programPresent(const QString&) override { return true; }
    bool startProgram(const QString&) override { return true; }
    bool fallbackExists() override { return _fallback; }
    std::optional<QRect> fallbackWindow() override
    {
        // The window exists exactly while the fall-back runs, so it can be measured right after
        // startFallback. It spans y 700 to 1080 and the bench window is asked to span 200 to 1080,
        // an overlap 380 high.
        return _fallback ? std::optional<QRect>(QRect(0, 700, 1920, 380)) : std::nullopt;
    }
    bool startFallback() override { return _fallback = true; }
    void closeFallback() override { _fallback = false; }

private:
    bool _fallback = false;
};

// Says a window manager runs, which matchbox-keyboard's daemon waits for, while it lives.
class AnnouncedWindowManager {
public:
    AnnouncedWindowManager()
        : _display(XOpenDisplay(nullptr))
    {
        if (!_display)
            return;
        const Window root = DefaultRootWindow(_display);
        // Never mapped, so nothing appears on the screen; it carries the name and is the window
        // the root's property points to.
        _check = XCreateSimpleWindow(_display, root, -10, -10, 1, 1, 0, 0, 0);
        const QByteArray name("keyboard-host-bench");
        XChangeProperty(_display, _check, XInternAtom(_display, "_NET_WM_NAME", False),
            XInternAtom(_display, "UTF8_STRING", False), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
        const Atom check = XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False);
        // Format 32 makes Xlib read an array of C longs, whatever their size. A Window is an
        // unsigned long, so the address of _check can be passed as it is.
        XChangeProperty(_display, root, check, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&_check), 1);
        // Xlib buffers requests; the sync waits until the server has handled them, so the
        // announcement stands before main starts a daemon.
        XSync(_display, False);
    }
    ~AnnouncedWindowManager()
    {
        if (!_display)
            return;
        // The property goes before the window it names, so the root does not point to a destroyed
        // window.
        XDeleteProperty(
            _display, DefaultRootWindow(_display), XInternAtom(_display, "_NET_SUPPORTING_WM_CHECK", False));
        XDestroyWindow(_display, _check);
        XCloseDisplay(_display);
    }

private:
    Display* _display;
    Window _check = None;
};

// All lists are in milliseconds. The parts of the run fill different ones: the daemon's rounds
// fill toggle and start but not inset or measuredMs, the fall-back's rounds the reverse.
struct Figures {
    std::vector<double> toggle, start, show, hide, state, inset, visibleMs, measuredMs;
    std::map<int, std::vector<double>> steps;
};

// Rows in milliseconds, or in microseconds for the host's own cost.
void printFigures(const Figures& f, bool micros)
{
    // Takes the values by copy, so scaling them for print leaves the stored figures in
    // milliseconds.
    const auto row = [micros](const char* what, std::vector<double> values) {
        if (!micros)
            return tools::printRow(what, std::move(values));
        for (double& v : values)
            v *= 1000.0;
        tools::printRowMicros(what, std::move(values));
    };
    row("\"show\" (the steps it starts at once included)", f.show);
    // f is const and at() throws on a missing key, so count() is asked first; a timer that did not
    // fire gives an empty list.
    row("a show step (timer 0x4B42)", f.steps.count(0x4B42) ? f.steps.at(0x4B42) : std::vector<double>());
    row("the fall-back's measurement (timer 0x4B43)",
        f.steps.count(0x4B43) ? f.steps.at(0x4B43) : std::vector<double>());
    row("a hide step (timer 0x4B44)", f.steps.count(0x4B44) ? f.steps.at(0x4B44) : std::vector<double>());
    row("\"hide\"", f.hide);
    row("\"state\"", f.state);
    row("the inset measured (keyboard shown)", f.inset);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and, like a negative count, becomes 1.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("content")));
    window.setGeometry(0, 200, 1280, 880);
    window.show();
    spinUntil([&] { return window.isVisible(); });
    auto channel = std::make_shared<TouchKeyboardHostChannel>();
    // -1 means no inset was reported yet; 0 is a real report, the one awaited after a hide.
    double lastInset = -1;
    channel->setHandler([&lastInset](const QString& method, const QVariant& arguments) {
        if (method == QLatin1String("inset"))
            lastInset = arguments.toMap().value(QStringLiteral("bottom")).toDouble();
    });

    std::vector<double> floor;
    for (int i = 0; i < runs; ++i)
        floor.push_back(timeOnce([] {}));

    std::printf(
        "touch keyboard host, UI-thread time per call, platform %s\n", qPrintable(app.platformName()));
    {
        std::vector<double> us = floor;
        for (double& v : us)
            v *= 1000.0;
        tools::printRowMicros("floor: the clock read around nothing", us);
    }

    // The host's own cost: every step runs at once, one after the other.
    {
        Figures f;
        for (int i = 0; i < runs; ++i) {
            auto timers = std::make_unique<TimedTimers>();
            timers->steps = &f.steps;
            TouchKeyboardHost host(&window, channel, std::make_unique<InstantKeyboard>(), std::move(timers));
            f.show.push_back(timeOnce([&] { host.show(); }));
            // The event loop is not run here, so the show steps are fired by hand, back to back,
            // without their waits. The loop ends when the host reports the fall-back's method or
            // no longer has a show as its last request.
            while (host.lastRequest() == TouchKeyboardHost::Request::show
                && host.method() != QLatin1String("osk")) {
                // The direct call goes past TimedTimers and its recording, so the sample is filed
                // by hand under the key printFigures reads.
                f.steps[0x4B42].push_back(
                    timeOnce([&] { host.timerFired(TouchKeyboardHost::showStepTimer); }));
            }
            f.inset.push_back(timeOnce([&] { host.updateInset(); }));
            f.state.push_back(timeOnce([&] { host.state(); }));
            f.hide.push_back(timeOnce([&] { host.hide(); }));
        }
        std::printf("a keyboard that answers at once, %d hosts\n", runs);
        printFigures(f, true);
        QCoreApplication::processEvents();
    }

    if (app.platformName() != QLatin1String("xcb")) {
        std::printf("no X display: the real keyboard is not timed (run under xvfb-run)\n");
        return 0;
    }

    Figures f;
    for (int round = 0; round < rounds; ++round) {
        auto timers = std::make_unique<TimedTimers>();
        timers->steps = &f.steps;
        // Forgets the last round's inset; otherwise the wait for a positive one could end on an
        // old value.
        lastInset = -1;
        auto host = std::make_unique<TouchKeyboardHost>(
            &window, channel, makeTouchKeyboardBackend(&window), std::move(timers));
        // Pass 0 shows on a fresh host, pass 1 on the same host after a hide. Only pass 0 gives
        // the times to visible and measured.
        for (int pass = 0; pass < 2; ++pass) {
            QElapsedTimer sinceShow;
            sinceShow.start();
            f.show.push_back(timeOnce([&] { host->show(); }));
            if (!spinUntil([&] { return host->backend()->fallbackWindow().has_value(); })) {
                std::printf("  the keyboard did not come up in round %d\n", round + 1);
                return 1;
            }
            if (pass == 0)
                f.visibleMs.push_back(msSince(sinceShow, 0));
            spinUntil([&] { return lastInset > 0; });
            if (pass == 0)
                f.measuredMs.push_back(msSince(sinceShow, 0));
            // The fall-back's own measurement, 700 ms after its start (400 ms when it was there).
            const size_t measured = f.steps[0x4B43].size();
            // Waits for one more run of this timer, so that it does not fall among the samples
            // below. The 3 s limit lets the round go on when none comes.
            spinUntil([&] { return f.steps[0x4B43].size() > measured; }, 3000);
            // Twenty samples a pass: the default 5 rounds of 2 passes give 200.
            for (int i = 0; i < 20; ++i)
                f.inset.push_back(timeOnce([&] { host->updateInset(); }));
            f.state.push_back(timeOnce([&] { host->state(); }));
            f.hide.push_back(timeOnce([&] { host->hide(); }));
            // Waits for both the program's end and a zero inset, so the next pass starts from a
            // hidden keyboard and a positive inset is a new one.
            spinUntil([&] { return !host->backend()->fallbackExists() && lastInset == 0; });
        }
        // The host goes first, then the events still queued are handled before the next round
        // makes its own.
        host.reset();
        QCoreApplication::processEvents();
    }
    std::printf(
        "matchbox-keyboard on the X display, %d rounds of the whole timeline and a second show\n", rounds);
    printFigures(f, false);
    tools::printRow("first \"show\" to the keyboard's window shown", f.visibleMs);
    tools::printRow("first \"show\" to its inset sent", f.measuredMs);

    // The daemon itself, once a window manager is announced: toggled up, then toggled down.
    Figures d;
    {
        AnnouncedWindowManager manager;
        for (int round = 0; round < rounds; ++round) {
            auto timers = std::make_unique<TimedTimers>();
            timers->steps = &d.steps;
            auto host = std::make_unique<TouchKeyboardHost>(
                &window, channel, makeTouchKeyboardBackend(&window), std::move(timers));
            // Its parts on a backend of their own: a toggle finding no keyboard, a program start.
            {
                const std::unique_ptr<TouchKeyboardBackend> parts = makeTouchKeyboardBackend(&window);
                // The toggle comes before the program start, which could give it a keyboard to
                // find. sinceShow starts after both calls, so visibleMs leaves their time out.
                d.toggle.push_back(timeOnce([&] { parts->toggleTouchKeyboard(); }));
                const QString path = parts->touchKeyboardPath();
                d.start.push_back(timeOnce([&] { parts->startProgram(path); }));
            }
            QElapsedTimer sinceShow;
            sinceShow.start();
            d.show.push_back(timeOnce([&] { host->show(); }));
            // The daemon's window is awaited through paneRect, where the rounds above waited for
            // the fall-back's window.
            if (!spinUntil([&] { return host->backend()->paneRect().has_value(); })) {
                std::printf("  the daemon did not come up in round %d\n", round + 1);
                return 1;
            }
            d.visibleMs.push_back(msSince(sinceShow, 0));
            d.state.push_back(timeOnce([&] { host->state(); }));
            d.hide.push_back(timeOnce([&] { host->hide(); }));
            // Hide steps run from a timer inside the next wait, so the count is taken first and
            // one more entry shows that a step has run.
            const size_t hideSteps = d.steps[0x4B44].size();
            spinUntil([&] { return d.steps[0x4B44].size() > hideSteps; }, 3000);
            host.reset();
            QCoreApplication::processEvents();
        }
    }
    std::printf("matchbox-keyboard's daemon with a window manager announced, %d rounds\n", rounds);
    printFigures(d, false);
    tools::printRow("\"show\" to the daemon's window shown", d.visibleMs);
    tools::printRow("of \"show\": a toggle that finds no keyboard", d.toggle);
    tools::printRow("of \"show\": starting the daemon", d.start);
    return 0;
}
