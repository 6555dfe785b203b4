// Times the customer display's cart path as the sale screen meets it: the UI-thread time of
// posting a 40-line cart (a new cart each run, so the duplicate check never drops it) and the time
// from the post until the display screen in its window holds the text. The display runs as in the
// program: the runner's display host opens its window on the second of two offscreen monitors and
// starts the module's display screen in it. Beside them: the encoding of the cart alone, and the
// post of an unchanged cart (the rebuild that sends nothing). Then the display screen itself at
// 1920 x 1080: a 40-line cart message whose every line changed, from its arrival until the lines
// and the totals have painted, and the whole window drawn into a picture at once (an upper bound
// of any repaint), against a plain fill of a picture of the window's size; and the clock's tick
// until it has painted, with the widgets that tick painted.
// Usage: custdisp_bench [runs] (default 300).
#include "runner/customer_display_host.h"
#include "tavlo/app_main.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/custdisplay/cust_display_view.h"
#include "tavlo/ui/custdisplay/customer_display_app.h"
#include "tools/support/bench_support.h"
#include "tools/support/thread_clock.h"
#include "tools/support/timing_rows.h"
#include "tools/support/wait_future.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace tavlo;

namespace {

using BenchClock = std::chrono::steady_clock;

double msSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

using tools::threadMs;

CartSnapshot cartOf(int run)
{
    CartSnapshot cart;
    for (int i = 0; i < 40; ++i) {
        const QString n = QString::number(i + 1);
        cart.lines.push_back({ QStringLiteral("صنف تجريبي رقم ") + n, QStringLiteral("Sample item ") + n,
            QStringLiteral("62100000") + n, QStringLiteral("قطعة"), QStringLiteral("2"),
            QStringLiteral("1,250.00"), QString(), QStringLiteral("25.00"), QStringLiteral("2,500.00"),
            QStringLiteral("2,525.00") });
    }
    cart.sub = QStringLiteral("100,000.00");
    cart.tax = QStringLiteral("1,000.00");
    cart.net = QString::number(101000 + run) + QStringLiteral(".00");
    cart.currency = QStringLiteral("ل.س");
    return cart;
}

// Notes which widgets of a window paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window)
    {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QSet<QString> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched->objectName().isEmpty()
                    ? QString::fromLatin1(watched->metaObject()->className())
                    : watched->objectName());
        return false;
    }
};

// Spins the loop until `done` or ten seconds passed.
bool spin(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // Two offscreen monitors: the display's window goes on the second.
    QTemporaryDir configDir;
    if (!tavlo::tools::useTwoOffscreenMonitors(configDir))
        return 1;
    std::unique_ptr<QApplication> app(createApplication(argc, argv));

    tavlo::tools::BenchPrefs prefs;
    std::shared_ptr<Settings> settings = prefs.sharedSettings();

    auto [appEnd, runnerEnd] = MessageChannel::pair(runner::CustomerDisplayHost::channelName());
    runner::CustomerDisplayHost host(runnerEnd, [](const AppHost& display) { return appMain(display) == 0; });
    DeviceSet devices;
    devices.setCustDisplay(std::make_unique<CustDisplay>(appEnd));
    CustDisplay& display = CustDisplay::instance();
    if (!tools::wait(display.show(settings.get())) || !host.popup()) {
        std::fprintf(stderr, "custdisp_bench: the display did not open\n");
        return 1;
    }
    auto* screen = qobject_cast<CustomerDisplayApp*>(host.popup()->centralWidget());
    if (!screen || !spin([&] { return host.popup()->isVisible(); }))
        return 1;
    QString held;
    QObject::connect(screen, &CustomerDisplayApp::messageApplied, [&] { held = screen->cart().net; });

    std::vector<double> encode;
    std::vector<double> post;
    std::vector<double> reach;
    std::vector<double> unchanged;
    std::vector<double> postCpu;
    std::vector<double> reachCpu;
    for (int run = 0; run < runs; ++run) {
        const CartSnapshot cart = cartOf(run);
        auto start = BenchClock::now();
        const QString text = cart.toJsonText();
        encode.push_back(msSince(start));

        start = BenchClock::now();
        const double cpu = threadMs();
        display.post(cart);
        post.push_back(msSince(start));
        postCpu.push_back(threadMs() - cpu);
        if (!spin([&] { return held == cart.net; })) {
            std::fprintf(stderr, "custdisp_bench: run %d never reached the display\n", run);
            return 1;
        }
        reach.push_back(msSince(start));
        reachCpu.push_back(threadMs() - cpu);

        start = BenchClock::now();
        display.post(cart);
        unchanged.push_back(msSince(start));
    }
    std::printf("custdisp_bench: %d runs, a 40-line cart of %lld characters\n", runs,
        static_cast<long long>(cartOf(0).toJsonText().size()));
    tools::printRow("encode the cart (JSON text)", encode);
    tools::printRow("post: UI-thread time of the call", post);
    tools::printRow("post: the call's thread time", postCpu);
    tools::printRow("post until the display screen holds it", reach);
    tools::printRow("post until the display holds it: thread time", reachCpu);
    tools::printRow("post of an unchanged cart", unchanged);

    // Every line changes with each message, so the whole list repaints as well as the totals.
    QMainWindow* window = host.popup();
    PaintWatch watch(window);
    std::vector<double> message;
    std::vector<double> messageCpu;
    std::vector<double> render;
    std::vector<double> fill;
    QImage canvas(window->size(), QImage::Format_RGB32);
    for (int run = 0; run < runs; ++run) {
        CartSnapshot cart = cartOf(runs + run);
        for (CartLineSnap& line : cart.lines)
            line.price = QString::number(1000 + run) + QStringLiteral(".00");
        const QString text = cart.toJsonText();
        QCoreApplication::processEvents();
        watch.painted.clear();
        auto start = BenchClock::now();
        const double cpu = threadMs();
        screen->take(text);
        if (!spin([&] {
                return watch.painted.contains(QStringLiteral("custDisplay.totals"))
                    && watch.painted.contains(QStringLiteral("qt_scrollarea_viewport"));
            })) {
            std::fprintf(stderr, "custdisp_bench: message %d never painted the screen\n", run);
            return 1;
        }
        message.push_back(msSince(start));
        messageCpu.push_back(threadMs() - cpu);

        start = BenchClock::now();
        window->render(&canvas);
        render.push_back(msSince(start));

        start = BenchClock::now();
        {
            QPainter painter(&canvas);
            painter.fillRect(canvas.rect(), QColor(run % 256, 80, 160));
        }
        fill.push_back(msSince(start));
    }

    // The clock: a new minute each tick, timed until the clock has painted.
    CustomerDisplayView* view = screen->view();
    QCoreApplication::processEvents();
    std::vector<double> tick;
    QSet<QString> tickPainted;
    for (int run = 0; run < runs; ++run) {
        QCoreApplication::processEvents();
        watch.painted.clear();
        const QTime at(run / 60 % 24, run % 60);
        const auto start = BenchClock::now();
        view->setTimeSource([at] { return at; });
        if (!spin([&] { return watch.painted.contains(QStringLiteral("custDisplay.clock")); })) {
            std::fprintf(stderr, "custdisp_bench: tick %d never painted the clock\n", run);
            return 1;
        }
        tick.push_back(msSince(start));
        QCoreApplication::processEvents();
        tickPainted.unite(watch.painted);
    }
    std::printf("the display screen at %d x %d:\n", window->width(), window->height());
    tools::printRow("40-line cart message until the screen has painted", message);
    tools::printRow("the same: thread time", messageCpu);
    tools::printRow("the whole window drawn at once (render)", render);
    tools::printRow("floor: fill of a picture of the window's size", fill);
    tools::printRow("clock tick until the clock has painted", tick);
    QStringList names = tickPainted.values();
    names.sort();
    std::printf("  widgets a tick painted: %s\n", qPrintable(names.join(QStringLiteral(", "))));
    display.stop();
    return 0;
}
