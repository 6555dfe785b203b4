// Times the long actions of the customer display's settings section, each as a tap on its button
// on the shown settings page, with the runner's display host on two offscreen monitors (the
// display's window on the second, 1920 x 1080, its screen started from the module as in the
// program): "Detect screens", "Show with a sample" (until the display's screen holds the sample
// and has painted), "Hide display", and "Choose picture" with a large photograph (until the
// section's thumbnail shows it), once with the display closed and once with it open on its idle
// screen (until the display has painted the new picture too). For each: the UI thread's longest
// pause (a 2 ms tick notes every gap between its turns), its processor time and the wall time.
// Beside them, in the same run, the floors: the idle loop's longest pause over as long a
// stretch, and a bare frameless window of the display's size shown on the second monitor until
// painted and closed again.
//
//   custdisp_settings_bench [runs]   (default 20)
//
// Runs offscreen.
#include "quv_ui/src/fonts.h"
#include "quv_ui/src/fx.h"
#include "quv_ui/src/material.h"
#include "runner/customer_display_host.h"
#include "tavlo/app_main.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/services/cust_disp_sample_cart.h"
#include "tavlo/services/picture_files_dialog.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/custdisplay/cust_display_idle.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tavlo/ui/fold/fold_section.h"
#include "tavlo/ui/settings/cust_display_settings.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tools/support/bench_screen.h"
#include "tools/support/bench_support.h"
#include "tools/support/event_spin.h"
#include "tools/support/thread_clock.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace tavlo;

namespace {

using tools::wait;

using tools::threadMs;

using tools::spinFor;

// Runs the loop until `done` (at most ten seconds; false then), then 40 ms more for what comes
// after it.
bool settle(const std::function<bool()>& done)
{
    const bool reached = tools::spinUntil(done, 10000);
    spinFor(40);
    return reached;
}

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

// Counts a widget's paints.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The open dialog answered with the path the bench gives.
class BenchPictures : public PictureFilesDialog {
public:
    QFuture<QStringList> openPictures(const QString&, const QStringList&) override
    {
        return QtFuture::makeReadyFuture(QStringList { answer });
    }
    QString answer;
};

// A photograph's size and grain, so that neither its copy nor its decoding is trivial.
bool writePhoto(const QString& path, const char* format, QRgb tint)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 4000, 3000);
    ground.setColorAt(0, QColor(tint));
    ground.setColorAt(1, QColor(20, 30, 40));
    painter.fillRect(image.rect(), ground);
    QRandomGenerator random(5);
    for (int i = 0; i < 4000; ++i)
        painter.fillRect(int(random.bounded(4000)), int(random.bounded(3000)), 40, 40,
            QColor::fromRgb(random.generate() | 0xFF000000u));
    painter.end();
    return image.save(path, format, 90);
}

struct Rows {
    std::vector<double> gap, cpu, wall;
    int missed = 0;
};

// A step: `action` until `done`, its longest pause, thread time and wall time.
void timed(Rows& rows, tools::UiGapMeter& meter, const std::function<void()>& action,
    const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    meter.start();
    const double cpu = threadMs();
    action();
    const bool reached = tools::spinUntil(done, 10000);
    const double wall = double(t.nsecsElapsed()) / 1e6;
    // What comes after it (a deferred layout, a paint) still counts.
    spinFor(40);
    rows.cpu.push_back(threadMs() - cpu);
    rows.gap.push_back(meter.stop());
    rows.wall.push_back(wall);
    if (!reached)
        ++rows.missed;
}

void print(const char* what, const Rows& rows)
{
    std::printf("%s%s\n", what, rows.missed ? " (some runs never finished)" : "");
    tools::printRow("  longest UI-thread pause", rows.gap);
    tools::printRow("  UI-thread processor time", rows.cpu);
    tools::printRow("  wall time to done", rows.wall);
    if (!rows.gap.empty())
        std::printf("    the first run: longest pause %.2f ms, processor time %.2f ms\n", rows.gap.front(),
            rows.cpu.front());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir configDir;
    if (!tavlo::tools::useTwoOffscreenMonitors(configDir))
        return 1;
    std::unique_ptr<QApplication> app(createApplication(argc, argv));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    quv::QuvFonts::ensureLoaded();
    quv::TavloThemes::setDefaults();
    quv::tavloTheme().applyTo(*app);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    db::AppDirs::setSupportDir(dir.filePath(QStringLiteral("support")));
    QDir().mkpath(dir.filePath(QStringLiteral("support")));
    SafePrefsStore::install();
    std::shared_ptr<Settings> settings = wait(Settings::load());
    settings->setCustDispEnabled(true);
    const QString photoA = dir.filePath(QStringLiteral("Photo.JPEG"));
    const QString photoB = dir.filePath(QStringLiteral("Shop.jpg"));
    if (!writePhoto(photoA, "JPEG", qRgb(200, 120, 60)) || !writePhoto(photoB, "JPEG", qRgb(60, 140, 200))) {
        std::fprintf(stderr, "custdisp_settings_bench: the photographs could not be written\n");
        return 1;
    }
    db::AppDatabase database(dir.filePath(QStringLiteral("bench.sqlite")));

    tools::BenchScreen screen(database, *settings, QSize(1280, 720));
    auto [appEnd, runnerEnd] = MessageChannel::pair(runner::CustomerDisplayHost::channelName());
    auto host = std::make_unique<runner::CustomerDisplayHost>(
        runnerEnd, [](const AppHost& display) { return appMain(display) == 0; });
    AppScope& scope = AppScope::of(screen.nav);
    scope.devices().setCustDisplay(std::make_unique<CustDisplay>(appEnd));
    CustDisplay& display = scope.devices().custDisplay();

    FoldSection::setAnimationMs(0);
    auto* page = new SettingsPage(LockLevel::admin, screen.nav);
    screen.nav->push(page);
    settle([&] { return page->units() && page->stores(); });
    FoldSection* fold = page->section(QStringLiteral("custDisplay"));
    page->scroll()->ensureWidgetVisible(fold, 0, 0);
    if (!fold->shownOpen())
        fold->toggle();
    auto* s = page->findChild<CustDisplaySettings*>(QStringLiteral("section.custDisplay"));
    if (!s || !settle([&] { return s->detected(); })) {
        std::fprintf(stderr, "custdisp_settings_bench: the section did not show or detect\n");
        return 1;
    }
    FoldSection::setAnimationMs(160);
    auto pictures = std::make_shared<BenchPictures>();
    s->setPictureDialog(pictures);
    const auto bring = [&](QWidget* w) {
        page->scroll()->ensureWidgetVisible(w, 8, 120);
        spinFor(20);
    };
    const auto screenApp = [&]() -> CustomerDisplayApp* {
        return host->popup() ? qobject_cast<CustomerDisplayApp*>(host->popup()->centralWidget()) : nullptr;
    };
    const CartSnapshot sample = custDispSampleCart(scope.l(), settings->currency());
    std::printf(
        "custdisp_settings_bench: %d runs, screens %s, photographs %lld and %lld bytes (4000 x 3000)\n", runs,
        qPrintable([] {
            QStringList names;
            for (QScreen* sc : QGuiApplication::screens())
                names << QStringLiteral("%1 %2x%3")
                             .arg(sc->name())
                             .arg(sc->size().width())
                             .arg(sc->size().height());
            return names.join(QStringLiteral(", "));
        }()),
        static_cast<long long>(QFile(photoA).size()), static_cast<long long>(QFile(photoB).size()));

    tools::UiGapMeter meter;
    Rows detect, open, close, copyClosed, copyIdle, idle, bare;
    for (int run = 0; run < runs; ++run) {
        // Detection: done when the section holds a new list.
        bring(s->detectButton());
        const auto* before = s->screens().constData();
        timed(
            detect, meter, [&] { tap(s->detectButton()); },
            [&] { return s->screens().constData() != before && s->screens().size() == 2; });

        // The sample on the display: done when the display's own screen shows it, painted.
        bring(s->testButton());
        PaintCount painted;
        QPointer<QWidget> watched;
        timed(
            open, meter, [&] { tap(s->testButton()); },
            [&] {
                CustomerDisplayApp* shown = screenApp();
                if (shown && !watched) {
                    watched = shown->view()->titleBar();
                    watched->installEventFilter(&painted);
                }
                return !page->busy() && shown && shown->cart() == sample && host->popup()->isVisible()
                    && painted.paints > 0;
            });

        // Hidden again.
        bring(s->hideButton());
        timed(
            close, meter, [&] { tap(s->hideButton()); },
            [&] { return !page->busy() && !host->isOpen() && !display.isOpen(); });

        // A new photograph with the display closed: done when the thumbnail shows it.
        // Each copy takes the other picture's name, so every one is a new picture.
        pictures->answer = photoA;
        const QString target = QDir(db::AppDirs::supportDir()).filePath(QStringLiteral("custdisp.jpeg"));
        bring(s->chooseButton());
        timed(
            copyClosed, meter, [&] { tap(s->chooseButton()); },
            [&] { return !page->busy() && s->shownPicture() == target && s->thumbnail()->isVisible(); });

        // The display open on its idle screen, then a new photograph: done when the display has
        // painted it too.
        tap(s->testButton());
        settle([&] { return !page->busy() && screenApp() && host->popup()->isVisible(); });
        display.clear();
        CustomerDisplayApp* shown = screenApp();
        if (!shown
            || !settle([&] { return !shown->view()->cartMode() && shown->view()->idle()->showsPicture(); })) {
            std::fprintf(
                stderr, "custdisp_settings_bench: the display's idle screen never showed the picture\n");
            return 1;
        }
        PaintCount idlePaints;
        CustDisplayIdleView* idleView = shown->view()->idle();
        idleView->installEventFilter(&idlePaints);
        pictures->answer = photoB;
        const QString next = QDir(db::AppDirs::supportDir()).filePath(QStringLiteral("custdisp.jpg"));
        bring(s->chooseButton());
        int paintsAtReady = -1;
        timed(
            copyIdle, meter, [&] { tap(s->chooseButton()); },
            [&] {
                if (paintsAtReady < 0
                    && shown->view()->picture()->state() == CustDisplayIdlePicture::State::ready
                    && shown->view()->style().imagePath == next)
                    paintsAtReady = idlePaints.paints;
                return !page->busy() && s->shownPicture() == next && paintsAtReady >= 0
                    && idlePaints.paints > paintsAtReady && idleView->showsPicture();
            });
        idleView->removeEventFilter(&idlePaints);
        bring(s->hideButton());
        tap(s->hideButton());
        settle([&] { return !page->busy() && !host->isOpen(); });
    }

    // The floors: the idle loop, and a bare window of the display's size on its monitor.
    QScreen* second = QGuiApplication::screens().value(1);
    for (int run = 0; run < runs; ++run) {
        meter.start();
        const double cpu = threadMs();
        QElapsedTimer t;
        t.start();
        spinFor(300);
        idle.cpu.push_back(threadMs() - cpu);
        idle.gap.push_back(meter.stop());
        idle.wall.push_back(double(t.nsecsElapsed()) / 1e6);

        std::unique_ptr<QMainWindow> window;
        PaintCount paints;
        timed(
            bare, meter,
            [&] {
                window = std::make_unique<QMainWindow>(
                    nullptr, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
                window->setAttribute(Qt::WA_ShowWithoutActivating);
                auto* content = new QWidget;
                content->setAutoFillBackground(true);
                content->installEventFilter(&paints);
                window->setCentralWidget(content);
                if (second) {
                    window->setScreen(second);
                    window->setGeometry(second->geometry());
                }
                window->show();
            },
            [&] { return paints.paints > 0; });
        window.reset();
        spinFor(20);
    }

    print("\"Detect screens\" until the section lists them", detect);
    print("\"Show with a sample\" until the display has painted the sample", open);
    print("\"Hide display\" until it is closed", close);
    print("\"Choose picture\", display closed, until the thumbnail shows", copyClosed);
    print("\"Choose picture\", display open and idle, until both show it", copyIdle);
    print("floor: the idle loop for 300 ms", idle);
    print("floor: a bare window of the display's size shown until painted", bare);
    display.stop();
    host.reset();
    return 0;
}
