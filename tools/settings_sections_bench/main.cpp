// Times the settings page's section changes as a person makes them: each of its sections in turn
// is scrolled to (its heading brought to the top of the list in one jump) and opened with a tap
// on its heading, then closed again, on the shown page with the program's theme and the fold's
// own animation. For each step, the UI thread's longest pause (a 2 ms tick notes every gap
// between its turns) from the step until the list is still and painted, and the UI thread's
// processor time of the step. The first round meets every section's first opening (its body
// polished and shown the first time); the later rounds open what was opened before. Beside them,
// in the same run, the floors: the longest pause of the idle event loop over as long a stretch,
// and the same jump of a bare scroll area as tall as the list. Then each section's own figures.
//
//   settings_sections_bench [rounds] [en] [devices] [events=KEY]
//
// Default 3 rounds, in Arabic. "devices" puts the scale in device mode and the drawer on a serial
// port, so that their sections show the port pickers. "events=KEY" prints, for every opening and
// closing of section KEY, every event that took over 0.4 ms, nested ones indented under theirs.
//
// Runs offscreen.
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "tavlo/db/app_database.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/event_spin.h"
#include "tools/support/thread_clock.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

using namespace tavlo;

namespace {

using tools::wait;

using tools::threadMs;

using tools::spinFor;

// Runs the loop until `done` (at most five seconds), then 40 ms more for what comes after it
// (a deferred layout, a paint, a read the section started).
void settle(const std::function<bool()>& done)
{
    tools::spinUntil(done, 5000);
    spinFor(40);
}

// A tap at the middle of `w`: press and release, as the platform delivers them.
void tap(QWidget* w)
{
    const QPointF local = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(
        QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// The application, noting the events of one section's first opening when asked to.
class NotingApp : public QApplication {
public:
    using QApplication::QApplication;

    bool noting = false;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!noting)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        const QString name = receiver->objectName();
        const char* className = receiver->metaObject()->className();
        ++_depth;
        const bool done = QApplication::notify(receiver, event);
        --_depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // Printed as each ends: a nested event comes before the one holding it.
        if (ms > 0.4)
            std::printf("    %*sevent %d to %s '%s': %.2f ms\n", _depth * 2, "", type, className,
                qPrintable(name), ms);
        return done;
    }

private:
    int _depth = 0;
};

struct Step {
    double gap = 0;
    double cpu = 0;
};

// One step: its longest pause and its thread time, from `action` until `done` and settled.
Step timed(tools::UiGapMeter& meter, const std::function<void()>& action, const std::function<bool()>& done)
{
    Step out;
    meter.start();
    const double cpu = threadMs();
    action();
    settle(done);
    out.cpu = threadMs() - cpu;
    out.gap = meter.stop();
    return out;
}

struct Rows {
    std::vector<double> gap;
    std::vector<double> cpu;
    void add(const Step& s)
    {
        gap.push_back(s.gap);
        cpu.push_back(s.cpu);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    NotingApp app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    bool english = false;
    bool devices = false;
    QString noted;
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "en")
            english = true;
        else if (arg == "devices")
            devices = true;
        else if (arg.startsWith("events="))
            noted = QString::fromLocal8Bit(arg.mid(7));
    }
    // The program's fonts and theme, as its start sets them.
    quv::QuvFonts::ensureLoaded();
    quv::TavloThemes::setDefaults();
    quv::tavloTheme().applyTo(app);

    tavlo::tools::BenchSupport dir;
    if (!dir.isValid())
        return 1;
    std::shared_ptr<Settings> settings = dir.sharedSettings();
    settings->setLocale(english ? QStringLiteral("en") : QStringLiteral("ar"));
    if (devices) {
        settings->setScaleMode(QStringLiteral("device"));
        settings->setScalePort(QStringLiteral("COM3"));
        settings->setDrawerMode(QStringLiteral("serial"));
        settings->setDrawerPort(QStringLiteral("COM4"));
    }
    db::AppDatabase database(dir.filePath(QStringLiteral("bench.sqlite")));

    tools::BenchScreen screen(database, *settings, QSize(1280, 720));
    auto* page = new SettingsPage(LockLevel::admin, screen.nav);
    screen.nav->push(page);
    settle([&] { return page->units() && page->stores() && page->deliveries(); });
    QScrollArea* scroll = page->scroll();
    QScrollBar* bar = scroll->verticalScrollBar();
    const QStringList keys = SettingsPage::sectionKeys();
    // Every section closed to begin with, as a fresh shop's page shows them.
    for (const QString& key : keys) {
        FoldSection* s = page->section(key);
        if (s && s->shownOpen()) {
            s->toggle();
            settle([s] { return !s->animating(); });
        }
    }
    std::printf("settings page: %d sections, %d widgets, list %d px high, animation %d ms, %s%s\n",
        int(keys.size()), int(page->findChildren<QWidget*>().size()), scroll->widget()->height(),
        FoldSection::animationMs(), english ? "English" : "Arabic",
        devices ? ", scale and drawer on serial ports" : "");

    tools::UiGapMeter meter;
    Rows scrollFirst, openFirst, closeFirst, scrollAgain, openAgain, closeAgain;
    std::map<QString, double> worstOpen;
    std::map<QString, double> worstClose;
    std::map<QString, double> worstScroll;
    std::map<QString, Step> firstOpen;
    std::map<QString, Step> firstClose;
    std::map<QString, double> worstOpenAgain;
    std::map<QString, double> worstCloseAgain;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& key : keys) {
            FoldSection* s = page->section(key);
            if (!s)
                continue;
            const Step jump = timed(
                meter, [&] { bar->setValue(std::min(bar->maximum(), s->y())); }, [] { return true; });
            app.noting = key == noted;
            if (app.noting)
                std::printf("events of opening %d of %s, over 0.4 ms:\n", round + 1, qPrintable(key));
            const Step opened = timed(
                meter, [&] { tap(s->header()); }, [s] { return s->shownOpen() && !s->animating(); });
            if (app.noting)
                std::printf(
                    "  longest pause %.2f ms; events of closing %d, over 0.4 ms:\n", opened.gap, round + 1);
            const Step closed = timed(
                meter, [&] { tap(s->header()); }, [s] { return !s->shownOpen() && !s->animating(); });
            if (app.noting)
                std::printf("  longest pause %.2f ms\n", closed.gap);
            app.noting = false;
            (round == 0 ? scrollFirst : scrollAgain).add(jump);
            (round == 0 ? openFirst : openAgain).add(opened);
            (round == 0 ? closeFirst : closeAgain).add(closed);
            worstScroll[key] = std::max(worstScroll[key], jump.gap);
            worstOpen[key] = std::max(worstOpen[key], opened.gap);
            worstClose[key] = std::max(worstClose[key], closed.gap);
            if (round == 0) {
                firstOpen[key] = opened;
                firstClose[key] = closed;
            } else {
                worstOpenAgain[key] = std::max(worstOpenAgain[key], opened.gap);
                worstCloseAgain[key] = std::max(worstCloseAgain[key], closed.gap);
            }
        }
    }
    // The floors: the idle loop over as long as an opening takes, and a bare scroll area of the
    // list's height making the same jumps.
    Rows idle;
    for (size_t i = 0; i < openAgain.gap.size() + openFirst.gap.size(); ++i) {
        Step s;
        meter.start();
        const double cpu = threadMs();
        spinFor(FoldSection::animationMs() + 60);
        s.cpu = threadMs() - cpu;
        s.gap = meter.stop();
        idle.add(s);
    }
    QWidget bareWindow;
    bareWindow.resize(1280, 720);
    auto* bare = new QScrollArea(&bareWindow);
    bare->setGeometry(scroll->geometry());
    auto* tall = new QWidget;
    tall->setMinimumHeight(scroll->widget()->height());
    bare->setWidget(tall);
    bare->setWidgetResizable(true);
    bareWindow.show();
    settle([] { return true; });
    Rows bareJump;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& key : keys) {
            FoldSection* s = page->section(key);
            if (!s)
                continue;
            bareJump.add(timed(
                meter, [&] { bare->verticalScrollBar()->setValue(s->y()); }, [] { return true; }));
        }
    }

    std::printf("longest UI-thread pause of each step (tick 2 ms), and its UI-thread processor time:\n");
    tools::printRow("scroll to a section, first round: longest pause", scrollFirst.gap);
    tools::printRow("scroll to a section, first round: thread time", scrollFirst.cpu);
    tools::printRow("open a section, first time: longest pause", openFirst.gap);
    tools::printRow("open a section, first time: thread time", openFirst.cpu);
    tools::printRow("close a section, first time: longest pause", closeFirst.gap);
    tools::printRow("close a section, first time: thread time", closeFirst.cpu);
    if (rounds > 1) {
        tools::printRow("scroll to a section, later rounds: longest pause", scrollAgain.gap);
        tools::printRow("open a section again: longest pause", openAgain.gap);
        tools::printRow("open a section again: thread time", openAgain.cpu);
        tools::printRow("close a section again: longest pause", closeAgain.gap);
    }
    tools::printRow("floor: idle loop over as long: longest pause", idle.gap);
    tools::printRow("floor: bare scroll area, same jumps: longest pause", bareJump.gap);
    const auto worst = [](const char* what, const std::map<QString, double>& by) {
        std::vector<std::pair<double, QString>> sorted;
        for (const auto& [key, ms] : by)
            sorted.emplace_back(ms, key);
        std::sort(sorted.rbegin(), sorted.rend());
        std::printf("  %s:", what);
        for (size_t i = 0; i < std::min<size_t>(5, sorted.size()); ++i)
            std::printf(" %s %.1f ms%s", qPrintable(sorted[i].second), sorted[i].first, i < 4 ? "," : "");
        std::printf("\n");
    };
    worst("sections with the longest pause when opened", worstOpen);
    worst("sections with the longest pause when closed", worstClose);
    worst("sections with the longest pause when scrolled to", worstScroll);
    std::printf("each section's longest pause (ms): first opening (its thread time), first closing%s\n",
        rounds > 1 ? ", the worst later opening and closing" : "");
    for (const QString& key : keys) {
        if (!firstOpen.count(key))
            continue;
        std::printf("  %-16s open %6.2f (%6.2f)  close %6.2f", qPrintable(key), firstOpen[key].gap,
            firstOpen[key].cpu, firstClose[key].gap);
        if (rounds > 1)
            std::printf("  again %6.2f / %6.2f", worstOpenAgain[key], worstCloseAgain[key]);
        std::printf("\n");
    }
    return 0;
}
